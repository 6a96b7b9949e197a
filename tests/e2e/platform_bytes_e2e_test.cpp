// The demo and the sample scenes export to the same bytes on every platform
// the plug-in file is built for: the hash of each shape and sequence file is
// pinned here, and the Windows build (run under Wine) checks the same
// values as the Linux one. The benchmarks' scenes are pinned the same way in
// bench_scenes_e2e_test. Scene paths are given relative to the folder
// kshexport starts in, with the platform's own separators.
#include "file_hash.h"
#include "process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::fileHash;
using e2e::quoted;

struct Case {
    const char* scene;    // below the folder kshexport starts in
    const char* sequence; // the sequence exported to the sequence file
    const char* shape;    // hash of the shape file
    const char* kam;      // hash of the sequence file
};

class PlatformBytes : public ::testing::Test {
protected:
    // kshexport started in `from` on the scene, both files written to the
    // test's folder; the files' hashes compared with the pins.
    void check(const fs::path& from, const Case& c, const std::string& options) {
        const fs::path shape = folder / "out.ksh", kam = folder / "out.kam";
        const std::string args = quoted(fs::path(c.scene).make_preferred()) + options + " --quiet -o " +
                                 quoted(shape) + " --kam " + c.sequence + "=" + quoted(kam);
        const e2e::Outcome exported = e2e::run(folder, KSHEXPORT_EXE, args, e2e::inFolder(from));
        ASSERT_EQ(exported.status, 0) << c.scene << "\n" << exported.err;
        EXPECT_EQ(fileHash(shape), c.shape) << c.scene << ": the shape file changed";
        EXPECT_EQ(fileHash(kam), c.kam) << c.scene << ": the sequence file changed";
    }

    e2e::TestFolder scratch{"platform_bytes"};
    const fs::path& folder = scratch.path;
};

TEST_F(PlatformBytes, TheDemo) {
    check(KESTREL_SOURCE_DIR, {"examples/demo.lws", "sail", "0xDA0A15B65C985F5D", "0x880AE5A2BBA65765"}, "");
}

TEST_F(PlatformBytes, TheSampleScenes) {
    const fs::path samples = fs::path(KESTREL_SHARED_DIR) / "samples/lightwave";
    if (!fs::exists(samples / "scenes")) {
        GTEST_SKIP() << "no sample scenes in " << samples;
    }
    const Case cases[] = {
        {"scenes/move_x.lws", "move", "0xD88FC92E73314AA4", "0x97128465F72BA4E9"},
        {"scenes/move_x_oldformat_56.lws", "move", "0x39BE50C957CCEBEE", "0x99A10563A2F80A1F"},
        {"scenes/move_x_oldformat_6.lws", "move", "0xD88FC92E73314AA4", "0x97128465F72BA4E9"},
        {"scenes/move_x_post_constant.lws", "move", "0x9419CB7BB405B1BC", "0xC17033BD1EF9DFD5"},
        {"scenes/move_x_post_linear.lws", "move", "0x9419CB7BB405B1BC", "0xC17033BD1EF9DFD5"},
        {"scenes/move_x_post_offset_repeat.lws", "move", "0x9419CB7BB405B1BC", "0xC17033BD1EF9DFD5"},
        {"scenes/move_x_post_repeat.lws", "move", "0x9419CB7BB405B1BC", "0xC17033BD1EF9DFD5"},
        {"scenes/move_x_post_reset.lws", "move", "0x9419CB7BB405B1BC", "0xC17033BD1EF9DFD5"},
        {"scenes/move_xz_bezier.lws", "move", "0xF0B28AB61AC7665D", "0x9E0218D00577490A"},
        {"scenes/move_xz_hermite.lws", "move", "0x0BEC241D7D15C0A2", "0x476316428E6369C3"},
        {"scenes/move_xz_linear.lws", "move", "0x92359654E2A57C0B", "0x671E0B763FF16228"},
        {"scenes/move_xz_spline.lws", "move", "0xBA6FB9728DC2CCD5", "0x603BFC1196C1741A"},
        {"scenes/move_xz_stepped.lws", "move", "0xCB1B3A97E3431919", "0xB20FE5E2E7574D66"},
    };
    for (const Case& c : cases) {
        check(samples, c, " --export-all --sequence move:0:40");
    }
}

} // namespace
