#include "shape/sequence_file.h"

#include "base/safe_output.h"
#include "shape/shape_writer.h"

#include <cstring>

namespace KSH {

namespace {

class Bytes {
public:
    explicit Bytes(std::vector<uint8_t>& out) : m_out(out) {}
    void u16(uint16_t v) {
        m_out.push_back(static_cast<uint8_t>(v & 0xFFu));
        m_out.push_back(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            m_out.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFFu));
        }
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void count(std::size_t n) { u32(static_cast<uint32_t>(n)); }
    void f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void point(const Point& p) {
        f32(p.x);
        f32(p.y);
        f32(p.z);
    }
    void quat16(const Quaternion& q) {
        const Quat16 c = toQuat16(q);
        u16(static_cast<uint16_t>(c.x));
        u16(static_cast<uint16_t>(c.y));
        u16(static_cast<uint16_t>(c.z));
        u16(static_cast<uint16_t>(c.w));
    }
    void text(const std::string& s) {
        count(s.size());
        m_out.insert(m_out.end(), s.begin(), s.end());
    }

private:
    std::vector<uint8_t>& m_out;
};

void memberSets(const Sequence& s, const IntegerSet* (&sets)[8]) {
    sets[0] = &s.rotationNodes;
    sets[1] = &s.translationNodes;
    sets[2] = &s.scaleNodes;
    sets[3] = &s.animatedDecals;
    sets[4] = &s.animatedIflMaterials;
    sets[5] = &s.visibilityObjects;
    sets[6] = &s.frameObjects;
    sets[7] = &s.materialFrameObjects;
}

const char* const kSetNames[8] = {"rotationNodes",  "translationNodes",     "scaleNodes",
                                  "animatedDecals", "animatedIflMaterials", "visibilityObjects",
                                  "frameObjects",   "materialFrameObjects"};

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
        const IntegerSet* sets[8];
        memberSets(entry.sequence, sets);
        for (int k = 0; k < 8; ++k) {
            if (sets[k]->size() > kMaxIntegerSetMembers) {
                problems.push_back("sequence " + std::to_string(i) + ": " + kSetNames[k] + " has " +
                                   std::to_string(sets[k]->size()) +
                                   " members, more than the 1024 an integer set can hold");
            }
        }
    }
    return problems;
}

std::vector<uint8_t> SequenceFile::serialize() const {
    std::vector<uint8_t> bytes;
    Bytes out(bytes);
    // 1.
    out.i32(kSequenceFileVersion);
    // 2.
    out.count(nodeNames.size());
    for (const std::string& name : nodeNames) {
        out.text(name);
    }
    // 3.
    out.u32(0);
    out.u32(0);
    // 4.
    out.count(nodeRotations.size());
    for (const Quaternion& q : nodeRotations) {
        out.quat16(q);
    }
    // 5.
    out.count(nodeTranslations.size());
    for (const Point& p : nodeTranslations) {
        out.point(p);
    }
    // 6.
    out.count(nodeUniformScales.size());
    for (float f : nodeUniformScales) {
        out.f32(f);
    }
    // 7.
    out.count(nodeAlignedScales.size());
    for (const Point& p : nodeAlignedScales) {
        out.point(p);
    }
    // 8.
    out.u32(0);
    // 9. The rotations have no count of their own; check() keeps the lengths equal.
    out.count(groundTranslations.size());
    for (const Point& p : groundTranslations) {
        out.point(p);
    }
    for (std::size_t i = 0; i < groundTranslations.size() && i < groundRotations.size(); ++i) {
        out.quat16(groundRotations[i]);
    }
    // 10.
    out.u32(0);
    // 11.
    out.count(sequences.size());
    for (const SequenceEntry& entry : sequences) {
        const Sequence& s = entry.sequence;
        out.text(entry.name);
        out.u32(s.flags);
        out.i32(s.keyframeCount);
        out.f32(s.duration);
        out.i32(s.priority);
        out.i32(s.firstGroundKey);
        out.i32(s.groundKeyCount);
        out.i32(s.firstRotationKey);
        out.i32(s.firstTranslationKey);
        out.i32(s.firstScaleKey);
        out.i32(s.firstObjectStateKey);
        out.i32(s.firstDecalStateKey);
        out.i32(s.firstTrigger);
        out.i32(s.triggerCount);
        out.f32(s.reservedTime);
        const IntegerSet* sets[8];
        memberSets(s, sets);
        for (const IntegerSet* set : sets) {
            std::vector<uint32_t> words;
            encodeIntegerSet(*set, words);
            for (uint32_t w : words) {
                out.u32(w);
            }
        }
    }
    // 12.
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
