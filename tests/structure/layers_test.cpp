// The layers of the tree, checked on its includes and on the build's links,
// and the checker itself on small trees that break one rule each.
#include "layer_rules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using layers::LayerRule;
using layers::Target;

// Puts each fault on a line of its own, so that an empty list compares equal to "" and a failed
// comparison shows the faults themselves instead of a count.
std::string lines(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}

// A file that can't be opened gives empty text here, not an error. That is why the tests below
// assert that the list they need has entries before they check anything.
layers::BuildGraph buildGraph() {
    std::ifstream in(KESTREL_BUILD_GRAPH);
    std::stringstream text;
    text << in.rdbuf();
    return layers::parseBuildGraph(text.str());
}

TEST(Layers, EveryIncludeKeepsTheRules) {
    const layers::BuildGraph graph = buildGraph();
    // With no include folders, an include such as "host/services.h" would resolve to no file of
    // the tree and count as no one's layer, so the check could pass while missing real faults.
    ASSERT_FALSE(graph.includeFolders.empty()) << "no include folders in " << KESTREL_BUILD_GRAPH;
    EXPECT_EQ(lines(layers::checkIncludes(KESTREL_SOURCE_DIR, layers::checkedFolders(), graph.includeFolders,
                                          layers::projectRules())),
              "");
}

TEST(Layers, EveryLinkKeepsTheRules) {
    const layers::BuildGraph graph = buildGraph();
    // An empty list has no links to fault, so the comparison below would pass without having
    // checked anything.
    ASSERT_FALSE(graph.targets.empty()) << "no targets in " << KESTREL_BUILD_GRAPH;
    EXPECT_EQ(lines(layers::checkLinks(graph.targets, layers::projectRules())), "");
}

// A tree of a few headers in the project's folders, and one file that
// includes one of them.
struct IncludeProbe {
    // Relative to the root of the probe's tree; its folder decides which rule applies.
    const char* file;
    // Written into the probe as it stands, so it brings its own quotes or angle brackets.
    const char* include;
    const char* fault; // "" when the include is allowed
};

// Test names read "src/ui/probe.cpp includes "headless/host.h"", not bytes.
void PrintTo(const IncludeProbe& probe, std::ostream* out) {
    *out << probe.file << " includes " << probe.include;
}

class LayersIncludeProbe : public testing::TestWithParam<IncludeProbe> {};

// Writes a tree with a single including file, runs the checker with the project's real rules and
// compares the whole report, so a missing fault, a second one or a changed wording all fail.
TEST_P(LayersIncludeProbe, TellsTheFileTheIncludeAndTheRule) {
    const IncludeProbe& probe = GetParam();
    // The name of a parameterized test ends in its index, as in "/0", so each probe gets a folder
    // of its own.
    const fs::path root =
        fs::path(KESTREL_TEST_TMP) / "layers" / testing::UnitTest::GetInstance()->current_test_info()->name();
    // Files left by a run that stopped early would be scanned along with the new ones.
    fs::remove_all(root);
    // These headers include nothing themselves, so a fault can only come from the probe.
    for (const char* header :
         {"headless/host.h", "src/host/services.h", "src/shape/mesh.h", "src/shape/shape_writer.h",
          "base/include/base/safe_output.h", "tests/support/fixture.h"}) {
        fs::create_directories((root / header).parent_path());
        std::ofstream(root / header) << "#pragma once\n";
    }
    // A probe's folder may hold none of the headers, as with src/ui, and an output stream doesn't
    // create folders.
    fs::create_directories((root / probe.file).parent_path());
    std::ofstream(root / probe.file) << "#include <vector>\n#include " << probe.include << "\n";

    // "src" lets "host/services.h" resolve to src/host/services.h and "base/include" finds
    // "base/safe_output.h"; "headless/host.h" is found from the root itself.
    const std::vector<std::string> faults = layers::checkIncludes(
        root, layers::checkedFolders(), {"src", "base/include"}, layers::projectRules());
    // An allowed include expects an empty report; otherwise the line end that lines() adds is
    // appended to the expected fault.
    EXPECT_EQ(lines(faults), *probe.fault ? std::string(probe.fault) + "\n" : "");
    fs::remove_all(root);
}

// Forbidden includes come first, then allowed ones. The fault names the folder of the rule, not of
// the file: src/module/probe.cpp is held to the rule of src/, src/shape/probe.cpp to the narrower
// one of src/shape/.
INSTANTIATE_TEST_SUITE_P(
    Probes, LayersIncludeProbe,
    testing::Values(
        IncludeProbe{
            "src/module/probe.cpp", "\"headless/host.h\"",
            "src/module/probe.cpp:2: include \"headless/host.h\" reaches headless/, which src/ may not use"},
        IncludeProbe{"src/ui/probe.cpp", "\"tests/support/fixture.h\"",
                     "src/ui/probe.cpp:2: include \"tests/support/fixture.h\" reaches tests/support/, which "
                     "src/ may not use"},
        IncludeProbe{
            "src/shape/probe.cpp", "\"host/services.h\"",
            "src/shape/probe.cpp:2: include \"host/services.h\" reaches src/host/, which src/shape/ may "
            "not use"},
        // Resolved beside the file first, as the compiler does.
        IncludeProbe{
            "src/shape/probe.cpp", "\"../host/services.h\"",
            "src/shape/probe.cpp:2: include \"../host/services.h\" reaches src/host/, which src/shape/ "
            "may not use"},
        IncludeProbe{
            "headless/probe.cpp", "<shape/mesh.h>",
            "headless/probe.cpp:2: include \"shape/mesh.h\" reaches src/shape/, which headless/ may not "
            "use"},
        IncludeProbe{"tools/kshinfo/probe.cpp", "\"src/shape/shape_writer.h\"",
                     "tools/kshinfo/probe.cpp:2: include \"src/shape/shape_writer.h\" reaches src/shape/, "
                     "which tools/ "
                     "may not use"},
        IncludeProbe{
            "base/probe.cpp", "\"shape/mesh.h\"",
            "base/probe.cpp:2: include \"shape/mesh.h\" reaches src/shape/, which base/ may not use"},
        IncludeProbe{
            "picture/probe.cpp", "\"headless/host.h\"",
            "picture/probe.cpp:2: include \"headless/host.h\" reaches headless/, which picture/ may not use"},
        IncludeProbe{"src/shape/probe.cpp", "\"base/safe_output.h\"", ""},
        IncludeProbe{"src/ui/probe.cpp", "\"shape/mesh.h\"", ""},
        IncludeProbe{"headless/lwo2/probe.cpp", "\"headless/host.h\"", ""},
        IncludeProbe{"src/module/probe.cpp", "<gtest/gtest.h>", ""}));

TEST(Layers, LinksAreCheckedThroughEveryTargetOnTheWay) {
    const std::vector<Target> targets = {
        {"kestrel_shape", "src/shape", {"kestrel_base"}},
        {"kestrel_base", "base", {}},
        {"kestrel_settings", "src/settings", {"kestrel_shape"}},
        {"headless_host", "headless", {"kestrel_base"}},
        {"demo_scene", "examples", {"kestrel_settings", "headless_host"}},
        {"kshexport", "tools/kshexport", {"demo_scene", "headless_host"}},
        {"module_servers", "tools/kshexport", {"kestrel_settings"}},
        {"headless_files", "headless/files", {"headless_host", "kestrel_shape"}},
        {"kestrel_bad_shape", "src/shape", {"kestrel_settings"}},
    };
    // Faults come in the order of the targets. kshexport also reaches kestrel_shape beyond
    // kestrel_settings, but only the nearer target is expected. demo_scene links the same settings
    // without a fault.
    EXPECT_EQ(
        lines(layers::checkLinks(targets, layers::projectRules())),
        "tools/kshexport: target kshexport links kestrel_settings through demo_scene, which reaches "
        "src/settings/, which tools/ may not use\n"
        "tools/kshexport: target module_servers links kestrel_settings, which reaches src/settings/, which "
        "tools/ may not use\n"
        "headless/files: target headless_files links kestrel_shape, which reaches src/shape/, which "
        "headless/ may not use\n"
        "src/shape: target kestrel_bad_shape links kestrel_settings, which reaches src/settings/, which "
        "src/shape/ may not use\n");
}

TEST(Layers, BuildGraphListsTargetsLinksAndIncludeFolders) {
    // The link to b comes before b's own target line, so the parser has to accept names it hasn't
    // met yet.
    const layers::BuildGraph graph = layers::parseBuildGraph("target a src/shape\n"
                                                             "link a b\n"
                                                             "target b base\n"
                                                             "include src\n"
                                                             "include .\n");
    // Stops the test here on a wrong count, since the next lines index the list.
    ASSERT_EQ(graph.targets.size(), 2u);
    EXPECT_EQ(graph.targets[0].folder, "src/shape");
    EXPECT_EQ(graph.targets[0].links, std::vector<std::string>{"b"});
    EXPECT_EQ(graph.includeFolders, (std::vector<std::string>{"src", "."}));
}

} // namespace
