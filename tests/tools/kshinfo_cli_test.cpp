// The kshinfo binary: exit status 0 for a whole file, 1 for a broken or
// unreadable one (message on stderr), 2 for a usage error.
#include "file_bytes.h"
#include "run_kshinfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;

using kshinfo_test::CommandResult;
using kshinfo_test::tmpPath;

CommandResult kshinfo(const std::string& args) {
    return kshinfo_test::runKshinfo(args);
}

// Writes a generated file to the test temp folder and returns its path for the command line. The
// stream is an unnamed temporary, so it is flushed and closed at the end of that statement, before
// kshinfo opens the file. Binary mode keeps a 0x0A byte from being expanded on Windows.
std::string writeFile(const std::string& name, const kshinfo_test::Bytes& bytes) {
    const std::string path = tmpPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(KshinfoCommand, ExitsZeroForWholeFiles) {
    const std::string shape = writeFile("empty.ksh", kshinfo_test::emptyShapeFile());
    const std::string sequence = writeFile("empty.kam", kshinfo_test::emptySequenceFile());
    for (const std::string& path : {shape, sequence}) {
        // The added quotes keep a temp path that contains spaces together as one argument.
        const CommandResult run = kshinfo("\"" + path + "\"");
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    EXPECT_THAT(kshinfo("\"" + shape + "\"").out, HasSubstr("size 61 words, 16-bit area at word 47"));
}

TEST(KshinfoCommand, PrintsOneJsonDocument) {
    const std::string path = writeFile("test.ksh", kshinfo_test::TestShape{}.build());
    const CommandResult run = kshinfo("--json \"" + path + "\"");
    // Fatal on purpose: after a failed run the output need not be JSON, and parse would throw.
    // Parse also rejects text after the first document, which is what holds the output to one
    // document.
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["kind"], "ksh");
    EXPECT_EQ(doc["counts"]["meshes"], 4);
    EXPECT_EQ(doc["nodes"][1]["name"], "Body");
    EXPECT_EQ(doc["meshes"][2]["type"], "skin");
    EXPECT_EQ(doc["sequences"][0]["keys"]["rotations"], 2);
}

TEST(KshinfoCommand, KindOptionOverridesTheExtension) {
    // The extension names neither kind, so the same bytes can be tried as a sequence, as a shape
    // and with no kind given.
    const std::string path = writeFile("sequence.bin", kshinfo_test::emptySequenceFile());
    EXPECT_EQ(kshinfo("--kind kam \"" + path + "\"").status, 0);
    EXPECT_EQ(kshinfo("--kind=kam \"" + path + "\"").status, 0);
    // The forced kind is a valid command line, so the failure counts as a broken file, status 1.
    // Without a kind the command cannot choose a reader, which is a usage error, status 2.
    const CommandResult asShape = kshinfo("--kind ksh \"" + path + "\"");
    EXPECT_EQ(asShape.status, 1);
    EXPECT_THAT(asShape.err, HasSubstr("counts section, byte 0 of the 32-bit area"));
    const CommandResult unknown = kshinfo("\"" + path + "\"");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.err, HasSubstr("--kind"));
}

TEST(KshinfoCommand, ExitsOneWithTheReasonForBrokenOrMissingFiles) {
    kshinfo_test::TestShape broken;
    broken.badGuard = 3;
    const std::string path = writeFile("broken.ksh", broken.build());
    const CommandResult run = kshinfo("\"" + path + "\"");
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr("guard 3 expected in the objects section at byte 220 of the 32-bit area"));
    // A refused file leaves no partial report on stdout.
    EXPECT_TRUE(run.out.empty());

    const CommandResult missing = kshinfo("\"" + tmpPath("no-such-file.ksh") + "\"");
    EXPECT_EQ(missing.status, 1);
    EXPECT_THAT(missing.err, HasSubstr("cannot open"));
}

TEST(KshinfoCommand, ExitsTwoForUsageErrors) {
    const std::string path = writeFile("usage.ksh", kshinfo_test::emptyShapeFile());
    // In order: no arguments, an unknown option, an unknown kind, two files, and an option without
    // its value. The explicit std::string items are needed because the braced list must have one
    // element type.
    for (const std::string& args :
         {std::string(), "--frobnicate \"" + path + "\"", "--kind obj \"" + path + "\"",
          "\"" + path + "\" \"" + path + "\"", std::string("--kind")}) {
        const CommandResult run = kshinfo(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_THAT(run.err, HasSubstr("try 'kshinfo --help'")) << args;
    }
}

TEST(KshinfoCommand, HelpPrintsUsageAndExitsZero) {
    const CommandResult run = kshinfo("--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, HasSubstr("usage: kshinfo FILE [--json [--full]] [--kind ksh|kam]"));
}

} // namespace
