// docs/messages.md lists every message the exporter and the tools show; this
// keeps the list and the code in step both ways.
#include "docs/message_scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace message_docs;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where messages are shown, and by which calls.
struct Area {
    const char* folder;
    std::vector<Sink> sinks;
    std::set<std::string> fileNames; // only files of these names, when given
};

const std::vector<Area>& areas() {
    static const std::vector<Area> list = {
        // The host's message boxes and the progress monitor, from the module.
        {"src",
         {{"->error("},
          {"->info("},
          {"showError("},
          {"showInfo("},
          {"fail("},
          {"ValidationFailure{"},
          {"refusedLine1 =", true},
          {"refusedLine2 =", true},
          {"openProgress("},
          {"stepProgress("},
          {"monitorStep("},
          {"monitorLine("},
          {"std::snprintf(text,"}},
         {}},
        // The IK setup's monitor lines, a table per kind of item.
        {"src/plugins", {{"= {"}}, {"ik_setup.cpp"}},
        // The tools' lines on standard error.
        {"tools",
         {{"<< \"error: \"", true},
          {"<< \"warning: \"", true},
          {"<< \"info: \"", true},
          {"warnings.push_back("},
          {"<< \"kshinfo: \"", true},
          {"usageError("}},
         {}},
        // The problems the tools' option parsers, panel and output checks
        // return.
        {"tools",
         {{"return", true}, {"error =", true}},
         {"main.cpp", "panel_page_picture.cpp", "exporter_settings.cpp"}},
        {"tools", {{"refused.push_back("}}, {"panel_driver.cpp"}},
        {"tools", {{"return shown(", true}}, {"output_check.cpp"}},
    };
    return list;
}

bool isSource(const fs::path& p) {
    return p.extension() == ".cpp" || p.extension() == ".h";
}

std::map<std::string, std::string> allConstants(const fs::path& root) {
    std::map<std::string, std::string> constants;
    for (const char* folder : {"src", "sdk", "tools", "base", "headless"})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (isSource(entry.path()))
                constants.merge(textConstants(readFile(entry.path())));
    return constants;
}

std::set<std::string> shownMessages(const fs::path& root) {
    const auto constants = allConstants(root);
    std::set<std::string> shown;
    for (const Area& area : areas())
        for (const auto& entry : fs::recursive_directory_iterator(root / area.folder))
            if (isSource(entry.path()) &&
                (area.fileNames.empty() || area.fileNames.count(entry.path().filename().string())))
                shown.merge(scanMessages(readFile(entry.path()), area.sinks, constants));
    return shown;
}

std::string listed(const std::vector<std::string>& messages) {
    std::string out;
    for (const std::string& m : messages)
        out += "  - `" + m + "`\n";
    return out;
}

} // namespace

TEST(MessagesPage, ListsEveryMessageTheCodeShowsAndNoOther) {
    const fs::path root = KESTREL_SOURCE_DIR;
    const Drift drift = compare(shownMessages(root), documentedMessages(readFile(root / "docs/messages.md")));
    EXPECT_TRUE(drift.undocumented.empty())
        << "messages shown by the code but missing from docs/messages.md (a placeholder is <...>):\n"
        << listed(drift.undocumented);
    EXPECT_TRUE(drift.stale.empty()) << "messages in docs/messages.md that no code shows:\n"
                                     << listed(drift.stale);
}

// The scanner on a small source: wrapped literals joined, computed parts as
// placeholders, both branches of a conditional, a named constant (but not
// one handed to a function), a format.
TEST(MessageScanner, FindsTheTextsAMessageCallShows) {
    const std::string source = R"src(
constexpr char kPrefix[] = "-- The shape "
                           "holds no mesh: ";
void f() {
    showError("When a collision type of Mesh is selected, an object must be selected to "
              "export as a collision object.",
              "");  // "not a message"
    monitorLine(std::string(los ? "-- Line-of-sight object " : "-- Collision object ") + name +
                " is not exported");
    monitorLine(std::string(kPrefix) + "no object");
    std::cerr << "error: " << base::escapedText(path) << ": " << why << '\n';
    std::snprintf(text, sizeof text, "Working on object %i (%s)", i, n.c_str());
    helper("not shown");
    showError(load(host, kPrefix), "loaded nothing");
    monitorLine(name.c_str());
}
)src";
    const std::vector<Sink> sinks = {
        {"showError("}, {"monitorLine("}, {"<< \"error: \"", true}, {"std::snprintf(text,"}};
    EXPECT_EQ(scanMessages(source, sinks, textConstants(source)),
              (std::set<std::string>{
                  "When a collision type of Mesh is selected, an object must be selected to export as a "
                  "collision object.",
                  "-- Line-of-sight object <> is not exported", "-- Collision object <> is not exported",
                  "-- The shape holds no mesh: no object", "error: <>: <>", "Working on object <> (<>)",
                  "loaded nothing"}));
}

// A message added without an entry, and an entry whose message is gone,
// are both told; placeholders and white space do not matter.
TEST(MessageScanner, ComparesBothWays) {
    const std::string page = "# Messages\n"
                             "- `error: <path>: <reason>` `Building  nodes` — cause.\n"
                             "- `Gone message` — it was removed.\n"
                             "Prose with `a quote` is no entry.\n";
    const Drift drift =
        compare({"error: <>: <>", "Building nodes", "New message <>"}, documentedMessages(page));
    EXPECT_EQ(drift.undocumented, std::vector<std::string>{"New message <>"});
    EXPECT_EQ(drift.stale, std::vector<std::string>{"Gone message"});
}
