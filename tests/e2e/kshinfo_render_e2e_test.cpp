// kshinfo --render as a user runs it on the demo that kshexport writes: the
// picture's size follows the file's detail levels and --size, the same file
// gives the same bytes, and mistakes exit as the other kshinfo errors do.
#include "png_size.h"
#include "process.h"
#include "support/process_folder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using e2e::Outcome;
using e2e::quoted;
using e2e::slurp;

class KshinfoRenderTest : public ::testing::Test {
protected:
    // Runs once for the suite, so the tests share one exported demo and should only read it. The
    // folder has to be set first, because demo() builds its path from it.
    static void SetUpTestSuite() {
        folder = test_support::freshProcessFolder("kshinfo_render_e2e_");
        const Outcome exported = e2e::run(folder, KSHEXPORT_EXE, "--quiet -o " + quoted(demo()));
        ASSERT_EQ(exported.status, 0) << exported.err;
    }
    static void TearDownTestSuite() { fs::remove_all(folder); }

    static fs::path demo() { return folder / "demo.ksh"; }

    static Outcome kshinfo(const std::string& args) { return e2e::run(folder, KSHINFO_EXE, args); }

    // The details the engine picks by size: the views of the picture.
    static int visibleDetails() {
        const Outcome described = kshinfo(quoted(demo()) + " --json");
        EXPECT_EQ(described.status, 0) << described.err;
        const nlohmann::json document = nlohmann::json::parse(described.out);
        int views = 0;
        for (const auto& detail : document.at("details")) {
            // A detail counts when its size is zero or more; the comparison adds 1 or 0. Sizes of
            // 64, 32 and -1 give 2 views.
            views += detail.at("size").get<double>() >= 0;
        }
        return views;
    }

    // Static because the suite's set-up and tear-down are static and run outside any one test
    // object.
    static inline fs::path folder;
};

TEST_F(KshinfoRenderTest, WritesOneViewPerVisibleDetailAndTheSameBytesEachTime) {
    const fs::path first = folder / "first.png", second = folder / "second.png";
    const Outcome drawn = kshinfo(quoted(demo()) + " --render " + quoted(first));
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_NE(drawn.out.find("Detail-1"), std::string::npos)
        << "the description is printed as without --render";
    const int views = visibleDetails();
    // With a single view, a picture that ignored the number of details would have the right width
    // too.
    ASSERT_GE(views, 2);
    // Views stand side by side, each 320 by 240 unless --size says otherwise, so 3 views make
    // 960x240.
    EXPECT_NE(drawn.out.find(first.string() + ": " + std::to_string(320 * views) + "x240 pixels, " +
                             std::to_string(views) + " views"),
              std::string::npos)
        << drawn.out;

    const std::string png = slurp(first);
    // A PNG begins with 8 signature bytes, then the length and type of its first chunk, IHDR.
    // Width and height fill bytes 16 to 23, so a shorter file could not be measured below.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(e2e::pngWidth(png), static_cast<std::uint32_t>(320 * views));
    EXPECT_EQ(e2e::pngHeight(png), 240u);
    EXPECT_EQ(png.find("tIME"), std::string::npos) << "no time stamp in the file";

    ASSERT_EQ(kshinfo(quoted(demo()) + " --render " + quoted(second)).status, 0);
    EXPECT_EQ(slurp(second), png);

    // Draws over second.png with the other spelling, --render=FILE. The size is that of one view,
    // so the width is still multiplied by the number of views while the height is not.
    const Outcome sized = kshinfo(quoted(demo()) + " --json --render=" + quoted(second) +
                                  " --size 200x150 --frame sail:10 --nodes");
    ASSERT_EQ(sized.status, 0) << sized.err;
    EXPECT_TRUE(nlohmann::json::accept(sized.out)) << "--json output stays one document";
    const std::string small = slurp(second);
    ASSERT_GT(small.size(), 24u);
    EXPECT_EQ(e2e::pngWidth(small), static_cast<std::uint32_t>(200 * views));
    EXPECT_EQ(e2e::pngHeight(small), 150u);
}

TEST_F(KshinfoRenderTest, MistakesExitAsTheOtherErrorsDo) {
    const std::string out = " --render " + quoted(folder / "x.png");
    // A zero side, a missing height, a side too large, no numbers, and a third part; each has to
    // exit with 2 and name the option.
    for (const char* size : {"0x100", "320", "320x", "99999x240", "axb", "320x240x1"}) {
        const Outcome bad = kshinfo(quoted(demo()) + out + " --size " + size);
        EXPECT_EQ(bad.status, 2) << size;
        EXPECT_NE(bad.err.find("--size"), std::string::npos) << bad.err;
    }
    const Outcome noSequence = kshinfo(quoted(demo()) + out + " --frame walk:0");
    EXPECT_EQ(noSequence.status, 2);
    EXPECT_NE(noSequence.err.find("\"sail\""), std::string::npos) << "names the sequences there are";
    EXPECT_EQ(kshinfo(quoted(demo()) + out + " --frame sail:100000").status, 2);
    EXPECT_EQ(kshinfo(quoted(demo()) + out + " --frame sail").status, 2);
    EXPECT_EQ(kshinfo(quoted(demo()) + " --nodes").status, 2) << "picture options need --render";
    EXPECT_EQ(kshinfo(quoted(demo()) + " --render").status, 2);
    EXPECT_EQ(kshinfo(quoted(demo()) + out + " --kind kam").status, 2) << "only shapes are drawn";
    // One check for all the mistakes above, which share this output path: none of them may leave a
    // picture behind.
    EXPECT_FALSE(fs::exists(folder / "x.png"));

    EXPECT_EQ(kshinfo(quoted(folder / "missing.ksh") + out).status, 1);
    std::string broken = slurp(demo());
    // Half a file still opens, so this reaches the reader's own checks, unlike the missing file
    // above.
    broken.resize(broken.size() / 2);
    std::ofstream(folder / "broken.ksh", std::ios::binary) << broken;
    EXPECT_EQ(kshinfo(quoted(folder / "broken.ksh") + out).status, 1);
    EXPECT_FALSE(fs::exists(folder / "x.png"));
    // The folders in this path do not exist and are not made for the picture, so a sound shape
    // still ends with status 1.
    const Outcome unwritable =
        kshinfo(quoted(demo()) + " --render " + quoted(folder / "no" / "such" / "x.png"));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot open"), std::string::npos) << unwritable.err;
}

} // namespace
