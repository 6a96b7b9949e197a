// Sequence file writer: animation sequences apart from any shape
// (Kestrel sequence file, "kam", version 24), keys tied to nodes by name.
#pragma once

#include "shape/math.h"
#include "shape/shape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KSH {

inline constexpr int32_t kSequenceFileVersion = 24;
inline constexpr std::size_t kMaxSequenceNameBytes =
    255; // the name's fixed buffer holds 256 with the terminator
inline constexpr std::size_t kMaxSequenceFileNameBytes = 1023; // the file name's buffer holds 1024

struct SequenceEntry {
    std::string name;  // shorter than 256 bytes
    Sequence sequence; // its nameIndex is not used; it starts from the sequence defaults
};

class SequenceFile {
public:
    // Results of writeSequenceFile.
    static constexpr int Written = 0;     // the whole file was written and closed
    static constexpr int OpenFailed = 1;  // the file could not be opened for writing; nothing written
    static constexpr int Refused = 2;     // a limit or invariant is broken; the file was not opened
    static constexpr int WriteFailed = 3; // opened, but writing or closing failed; any previous file is kept

    explicit SequenceFile(const std::string& name) : fileName(name) {}

    void addNodeName(const std::string& text) { nodeNames.push_back(text); }
    void addGroundTranslation(float x, float y, float z) { groundTranslations.push_back({x, y, z}); }
    void addGroundRotation(float x, float y, float z, float w) { groundRotations.push_back({x, y, z, w}); }
    void addSequence(const SequenceEntry& entry) { sequences.push_back(entry); }

    // The problems that make the file refused (empty when it can be written):
    // a file name of 1024 bytes or more, a sequence name of 256 bytes or more,
    // groundRotations and groundTranslations of different lengths, a member set
    // of more than 1024 members.
    std::vector<std::string> check() const;

    // Checks, writes everything to a temporary beside fileName and puts it in
    // place of any existing file only once it is whole. Returns Written (0),
    // OpenFailed (1), Refused (2) or WriteFailed (3); lastError() then says why
    // (empty after 0).
    int writeSequenceFile();
    const std::string& lastError() const { return m_lastError; }

    // The bytes writeSequenceFile writes, for an already checked file.
    std::vector<uint8_t> serialize() const;

    std::string fileName; // at most 1023 bytes
    std::vector<std::string> nodeNames;
    std::vector<Quaternion> nodeRotations;
    std::vector<Point> nodeTranslations;
    std::vector<float> nodeUniformScales;
    std::vector<Point> nodeAlignedScales;
    std::vector<Point> groundTranslations;
    std::vector<Quaternion> groundRotations;
    std::vector<SequenceEntry> sequences;
    std::vector<Trigger> triggers;

private:
    std::string m_lastError;
};

} // namespace KSH
