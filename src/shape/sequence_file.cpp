#include "shape/sequence_file.h"

#include "base/safe_output.h"
#include "shape/little_endian.h"
#include "shape/sequence_record.h"

namespace KSH {

namespace {

// Words the format keeps at fixed places between the key lists; readers
// expect them to be zero and this writer has nothing to put there.
constexpr uint32_t kReservedWord = 0;

// A text as the sequence file stores it: its length, then its bytes.
void writeText(LittleEndianWriter& out, const std::string& text) {
    out.count(text.size());
    out.bytes(text);
}

} // namespace

std::vector<std::string> SequenceFile::check() const {
    std::vector<std::string> problems;
    if (fileName.size() > kMaxSequenceFileNameBytes) {
        problems.push_back("file name of " + std::to_string(fileName.size()) + " bytes, longer than 1023");
    }
    if (groundRotations.size() != groundTranslations.size()) {
        problems.push_back("ground: " + std::to_string(groundRotations.size()) + " ground rotations for " +
                           std::to_string(groundTranslations.size()) +
                           " ground translations; the file needs one per translation");
    }
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const SequenceEntry& entry = sequences[i];
        if (entry.name.size() > kMaxSequenceNameBytes) {
            problems.push_back("sequence " + std::to_string(i) + ": name of " +
                               std::to_string(entry.name.size()) + " bytes, longer than 255");
        }
        checkMemberSets(entry.sequence, i, problems);
    }
    return problems;
}

std::vector<uint8_t> SequenceFile::serialize() const {
    std::vector<uint8_t> bytes;
    LittleEndianWriter out(bytes);
    out.i32(kSequenceFileVersion);
    // The node names the keys are tied to: a sequence file carries no shape,
    // so a reader matches its keys to a shape's nodes by these names.
    out.count(nodeNames.size());
    for (const std::string& name : nodeNames) {
        writeText(out, name);
    }
    out.u32(kReservedWord);
    out.u32(kReservedWord);
    // The node keys, each list with its count; the sequences' first...Key
    // fields count into these lists.
    out.count(nodeRotations.size());
    for (const Quaternion& q : nodeRotations) {
        out.quat16(q);
    }
    out.count(nodeTranslations.size());
    for (const Point& p : nodeTranslations) {
        out.point(p);
    }
    out.count(nodeUniformScales.size());
    for (float f : nodeUniformScales) {
        out.f32(f);
    }
    out.count(nodeAlignedScales.size());
    for (const Point& p : nodeAlignedScales) {
        out.point(p);
    }
    out.u32(kReservedWord);
    // The ground keys. The rotations have no count of their own: a reader
    // takes as many as there are translations, and check() keeps the two
    // lists the same length.
    out.count(groundTranslations.size());
    for (const Point& p : groundTranslations) {
        out.point(p);
    }
    for (std::size_t i = 0; i < groundTranslations.size() && i < groundRotations.size(); ++i) {
        out.quat16(groundRotations[i]);
    }
    out.u32(kReservedWord);
    // The sequences, each named by its text rather than by a name index.
    out.count(sequences.size());
    for (const SequenceEntry& entry : sequences) {
        writeText(out, entry.name);
        writeSequenceRecord(out, entry.sequence);
    }
    out.count(triggers.size());
    for (const Trigger& t : triggers) {
        out.u32(t.state);
        out.f32(t.position);
    }
    return bytes;
}

int SequenceFile::writeSequenceFile() {
    m_lastError.clear();
    const std::vector<std::string> problems = check();
    if (!problems.empty()) {
        m_lastError = problems.front();
        if (problems.size() > 1) {
            m_lastError += " (and " + std::to_string(problems.size() - 1) + " more problem" +
                           (problems.size() > 2 ? "s" : "") + ")";
        }
        return Refused;
    }
    const std::vector<uint8_t> bytes = serialize();
    // The bytes go through a temporary beside the file, so a failed write
    // leaves the previous file as it was.
    base::SafeOutput file(fileName);
    if (!file.open()) {
        m_lastError = "cannot open " + fileName + " for writing: " + file.error();
        return OpenFailed;
    }
    file.stream().write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
    std::string problem;
    if (!file.commit(problem)) {
        m_lastError = "writing " + fileName + " failed: " + problem;
        return WriteFailed;
    }
    return Written;
}

} // namespace KSH
