// Sequence file writer.
#include "shape/sequence_file.h"

#include "test_bytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>

using namespace KSH;
using namespace ShapeTest;

namespace {

std::string tmpPath(const std::string& name) {
    return tmpFile(name);
}

// For files that are expected to be written without error. The checks here don't stop the test, so
// after a failed write the caller still goes on to compare whatever was read.
Bytes writeAndRead(SequenceFile& file) {
    // Without this, a file left by an earlier run could be read back and hide a write that did
    // nothing.
    std::filesystem::remove(file.fileName);
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Written) << file.lastError();
    EXPECT_EQ(file.lastError(), "");
    return readFile(file.fileName);
}

} // namespace

// Thirteen 32-bit values make 52 bytes: the leading 24, then twelve zeros. An empty list still
// writes its zero count, so the file never gets shorter than this.
TEST(ShapeSequenceFile, EmptyFileIs52Bytes) {
    SequenceFile file(tmpPath("empty.kam"));
    EXPECT_TRUE(file.nodeNames.empty());
    EXPECT_TRUE(file.sequences.empty());
    Expected expected;
    expected.u32(24);
    for (int i = 0; i < 12; ++i) {
        expected.u32(0);
    }
    const Bytes bytes = writeAndRead(file);
    EXPECT_EQ(bytes.size(), 52u);
    EXPECT_EQ(bytes, expected.bytes());
    EXPECT_EQ(file.serialize(), expected.bytes());
}

TEST(ShapeSequenceFile, ReplacesAnExistingFile) {
    const std::string path = tmpPath("replaced.kam");
    {
        // The inner scope closes the stream, so the 500 old bytes are on disk before the writer
        // runs. Overwriting in place without truncating, or appending, would leave more than 52
        // bytes.
        std::ofstream old(path, std::ios::binary);
        old << std::string(500, 'x');
    }
    SequenceFile file(path);
    EXPECT_EQ(file.writeSequenceFile(), 0);
    EXPECT_EQ(readFile(path).size(), 52u);
}

// Gives nearly every list some content and spells out the expected bytes by hand, so that a
// swapped field or a missing count shows up. Values differ where possible to tell neighbouring
// fields apart.
TEST(ShapeSequenceFile, FullLayout) {
    SequenceFile file(tmpPath("full.kam"));
    file.addNodeName("Hello");
    file.addNodeName("");
    file.nodeRotations.push_back({0.5f, 0, 0, 1});
    file.nodeTranslations.push_back({1, 2, 3});
    file.nodeUniformScales.push_back(2.0f);
    file.nodeAlignedScales.push_back({4, 5, 6});
    file.addGroundTranslation(1, 3, 2);
    file.addGroundTranslation(0, 0, 0);
    file.addGroundRotation(0, 0, 0, 1);
    file.addGroundRotation(-1, 0, 0, 0);
    SequenceEntry entry;
    entry.name = "Walk";
    EXPECT_EQ(entry.sequence.duration, 1.0f);
    EXPECT_EQ(entry.sequence.priority, 1);
    // The entry's own name is written as text, so this index must not appear anywhere in the
    // output.
    entry.sequence.nameIndex = 99; // not written
    entry.sequence.flags = 0x12;
    entry.sequence.keyframeCount = 30;
    entry.sequence.duration = 1.0f;
    entry.sequence.priority = 3;
    entry.sequence.firstRotationKey = 7;
    entry.sequence.triggerCount = 1;
    // With 33 flags the set spills into a second 32-bit word, and setting flags 0 and 32 puts one
    // bit into each.
    entry.sequence.rotationNodes.assign(33, false);
    entry.sequence.rotationNodes[0] = entry.sequence.rotationNodes[32] = true;
    entry.sequence.translationNodes.assign(2, true);
    file.addSequence(entry);
    file.triggers.push_back({0x80000002u, 0.5f});

    Expected e;
    e.u32(24);
    // Each name is preceded by its length; the empty name is just a zero length.
    e.u32(2).u32(5).text("Hello").u32(0); // node names
    e.u32(0).u32(0);
    // Rotation components are scaled by 32767 and truncated: 0.5 gives 16383.5, stored as 16383,
    // where rounding would give 16384.
    e.u32(1).u16(16383).u16(0).u16(0).u16(32767); // rotations
    e.u32(1).f32(1).f32(2).f32(3);                // translations
    e.u32(1).f32(2);                              // uniform scales
    e.u32(1).f32(4).f32(5).f32(6);                // aligned scales
    e.u32(0);
    e.u32(2).f32(1).f32(3).f32(2).f32(0).f32(0).f32(0); // ground translations
    // The ground rotations follow without a count of their own, so a reader has to rely on the
    // count of ground translations. That is why the writer refuses unequal lists.
    e.u16(0).u16(0).u16(0).u16(32767).u16(static_cast<uint16_t>(-32767)).u16(0).u16(0).u16(0);
    e.u32(0);
    e.u32(1).u32(4).text("Walk");
    e.u32(0x12).i32(30).f32(1.0f).i32(3).i32(0).i32(0).i32(7).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1).f32(
        0);
    // Both leading values equal the number of 32-bit words here. Flag k is bit k % 32 of word k /
    // 32, so flags 0 and 32 give the words 1 and 1, and two set flags in one word give 3.
    e.u32(2).u32(2).u32(1).u32(1); // rotationNodes
    e.u32(1).u32(1).u32(3);        // translationNodes
    for (int i = 0; i < 6; ++i) {  // the other six sets are empty
        e.u32(0).u32(0);
    }
    e.u32(1).u32(0x80000002u).f32(0.5f);
    EXPECT_EQ(writeAndRead(file), e.bytes());
}

TEST(ShapeSequenceFile, CannotOpen) {
    SequenceFile file(tmpPath("no-such-directory/seq.kam"));
    // The writer does not create the missing directory. The next line repeats the call against a
    // literal, which pins the numeric value of the result code for callers that compare numbers.
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::OpenFailed);
    EXPECT_EQ(file.writeSequenceFile(), 1);
    EXPECT_EQ(file.lastError(), "cannot open " + file.fileName + " for writing: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(file.fileName));
}

// Both limits are tested on each side: 255 passes and 256 fails for a sequence name, 1023 passes
// and 1024 fails for the file name.
TEST(ShapeSequenceFile, RefusesNamesThatDoNotFitTheirBuffers) {
    const std::string path = tmpPath("refused.kam");
    std::filesystem::remove(path);
    SequenceFile file(path);
    SequenceEntry entry;
    entry.name.assign(255, 's');
    file.addSequence(entry);
    EXPECT_TRUE(file.check().empty());
    // The sequence already added keeps its 255 characters, so just the second one, index 1, is
    // reported.
    entry.name.assign(256, 's');
    file.addSequence(entry);
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Refused);
    EXPECT_EQ(file.lastError(), "sequence 1: name of 256 bytes, longer than 255");
    EXPECT_FALSE(std::filesystem::exists(path)); // not even opened

    SequenceFile longName(std::string(1024, 'f'));
    EXPECT_EQ(longName.writeSequenceFile(), 2);
    EXPECT_EQ(longName.lastError(), "file name of 1024 bytes, longer than 1023");
    // Calls check() alone, which tests the limit without creating a file of that name.
    EXPECT_TRUE(SequenceFile(std::string(1023, 'f')).check().empty());
}

TEST(ShapeSequenceFile, RefusesUnpairedGroundKeysAndOversizedSets) {
    const std::string path = tmpPath("refused2.kam");
    std::filesystem::remove(path);
    SequenceFile file(path);
    file.addGroundTranslation(1, 2, 3);
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Refused);
    EXPECT_EQ(file.lastError(),
              "ground: 0 ground rotations for 1 ground translations; the file needs one per translation");
    // Pairing the keys removes the first problem, so the next refusal comes from the sets alone.
    file.addGroundRotation(0, 0, 0, 1);

    SequenceEntry entry;
    entry.name = "big";
    entry.sequence.scaleNodes.assign(1025, true);
    // All 2000 flags are false, yet the set still counts as a problem: the limit is on its length,
    // not on how many flags are set.
    entry.sequence.frameObjects.assign(2000, false);
    file.addSequence(entry);
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Refused);
    // The message gives the first problem in full and just counts the others, while check()
    // returns them all.
    EXPECT_EQ(file.lastError(), "sequence 0: scaleNodes has 1025 members, more than the 1024 an integer set "
                                "can hold (and 1 more problem)");
    EXPECT_EQ(file.check().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(path));

    // Exactly 1024 members are still accepted, and a successful write also clears the error left
    // by the refusals.
    file.sequences[0].sequence.scaleNodes.resize(1024);
    file.sequences[0].sequence.frameObjects.clear();
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Written);
    EXPECT_EQ(file.lastError(), "");
}

TEST(ShapeSequenceFile, ReportsAWriteError) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // On Linux this device can be opened, but writes to it fail for lack of space, which separates
    // WriteFailed from OpenFailed.
    SequenceFile file("/dev/full");
    file.addNodeName("Root");
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::WriteFailed);
    EXPECT_EQ(file.lastError(),
              "writing /dev/full failed: the file could not be written completely (No space left on device)");
}

// The file is written beside the target under a name nobody can plant
// anything at: what sits at the names of a fixed-name scheme is not touched.
TEST(ShapeSequenceFile, WhatSitsBesideTheTargetIsLeftAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need privileges on Windows";
#endif
    const std::string path = tmpPath("kept.kam");
    const std::string bystander = tmpPath("kept-bystander");
    std::ofstream(path, std::ios::binary) << "earlier";
    std::ofstream(bystander, std::ios::binary) << "bystander";
    // A link left by an interrupted run would make create_symlink throw. Removing it deletes the
    // link, not the file it points to.
    std::filesystem::remove(path + ".part");
    // A writer that used this fixed name would follow the link and overwrite the bystander.
    std::filesystem::create_symlink(bystander, path + ".part");
    SequenceFile file(path);
    EXPECT_EQ(file.writeSequenceFile(), SequenceFile::Written);
    EXPECT_EQ(std::filesystem::file_size(path), file.serialize().size());
    std::ifstream in(bystander, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "bystander");
    // The link itself must survive as well: a writer that deleted it or renamed it over the target
    // would leave the bystander's content intact and still fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(path + ".part"));
    std::filesystem::remove(path + ".part");
}
