#include "sequence_file_reader.h"

#include "byte_cursor.h"
#include "cursor_values.h"
#include "sequence_checks.h"

#include <string>
#include <vector>

namespace kshinfo {
namespace {

// A name with no bytes: its 32-bit length alone.
constexpr std::size_t kMinNameBytes = 4;
// A sequence record with an empty name and no members: the name length, 14
// values and eight empty sets.
constexpr std::size_t kMinSequenceBytes = 4 + 14 * 4 + 8 * 8;

class SequenceFileReader {
public:
    explicit SequenceFileReader(std::span<const std::uint8_t> bytes) : m_cursor("file", bytes, 0) {}

    SequenceFileInfo read() {
        m_cursor.setSection("header");
        m_info.version = m_cursor.u32();
        if (m_info.version != kFormatVersion) {
            m_cursor.fail(0, "version " + std::to_string(m_info.version) + ", expected 24");
        }
        readNodeNames();
        // Lists this format version keeps empty; anything else here means a
        // layout this reader does not know.
        reserved("node names", 2);
        m_info.nodeRotations = readList("node rotations", 8, m_info.rotationKeys, &SequenceFileReader::quat);
        m_info.nodeTranslations =
            readList("node translations", 12, m_info.translationKeys, &SequenceFileReader::point);
        m_info.nodeUniformScales =
            readList("uniform scales", 4, m_info.uniformScaleKeys, &SequenceFileReader::scalar);
        m_info.nodeAlignedScales =
            readList("aligned scales", 12, m_info.alignedScaleKeys, &SequenceFileReader::point);
        reserved("aligned scales", 1);
        readGround();
        reserved("ground", 1);
        readSequences();
        readTriggers();
        if (m_cursor.remaining() != 0) {
            m_cursor.fail(countOf(static_cast<std::int64_t>(m_cursor.remaining()), "bytes") +
                          " left over after the trigger list");
        }
        checkSequences();
        return std::move(m_info);
    }

private:
    void readNodeNames() {
        m_cursor.setSection("node names");
        const std::int32_t nameCount = m_cursor.i32();
        const std::size_t n = m_cursor.checkCount(nameCount, kMinNameBytes, "node names");
        for (std::size_t i = 0; i < n; ++i) {
            m_info.nodeNames.push_back(readName("node name " + std::to_string(i)));
        }
    }

    std::string readName(const std::string& what) {
        const std::int32_t length = m_cursor.i32();
        return m_cursor.text(m_cursor.checkCount(length, 1, "bytes of " + what));
    }

    void reserved(std::string_view section, int words) {
        m_cursor.setSection(section);
        for (int i = 0; i < words; ++i) {
            const std::size_t at = m_cursor.offset();
            const std::uint32_t value = m_cursor.u32();
            if (value != 0) {
                m_cursor.fail(at, "found " + std::to_string(value) +
                                      " where this format version always has 0 (an empty list)");
            }
        }
    }

    Quat16 quat() { return readQuat16(m_cursor); }
    Point point() { return readPoint(m_cursor); }
    float scalar() { return m_cursor.f32(); }

    // A count and that many values of `bytesEach` bytes; answers the count.
    template <typename T>
    std::int32_t readList(std::string_view section, std::size_t bytesEach, std::vector<T>& out,
                          T (SequenceFileReader::*value)()) {
        m_cursor.setSection(section);
        const std::int32_t n = m_cursor.i32();
        const std::size_t count = m_cursor.checkCount(n, bytesEach, std::string(section));
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            out.push_back((this->*value)());
        }
        return n;
    }

    // One count for both lists: the translations, then the rotations.
    void readGround() {
        m_info.groundFrames =
            readList("ground", 12 + 8, m_info.groundTranslations, &SequenceFileReader::point);
        m_info.groundRotations.reserve(m_info.groundTranslations.size());
        for (std::size_t i = 0; i < m_info.groundTranslations.size(); ++i) {
            m_info.groundRotations.push_back(quat());
        }
    }

    void readSequences() {
        m_cursor.setSection("sequences");
        const std::int32_t sequenceCount = m_cursor.i32();
        const std::size_t n = m_cursor.checkCount(sequenceCount, kMinSequenceBytes, "sequences");
        for (std::size_t i = 0; i < n; ++i) {
            m_sequenceAt.push_back(m_cursor.offset());
            Sequence sequence;
            sequence.name = readName("the name of sequence " + std::to_string(i));
            readSequenceBody(m_cursor, sequence, i);
            m_info.sequences.push_back(std::move(sequence));
        }
    }

    void readTriggers() {
        m_cursor.setSection("triggers");
        const std::int32_t triggerCount = m_cursor.i32();
        const std::size_t n = m_cursor.checkCount(triggerCount, 8, "triggers");
        for (std::size_t i = 0; i < n; ++i) {
            Trigger trigger;
            trigger.state = m_cursor.u32();
            trigger.position = m_cursor.f32();
            m_info.triggers.push_back(trigger);
        }
    }

    // The trigger list follows the sequences, so their ranges are checked
    // once the whole file is read. Objects, decals and IFL materials have no
    // list here to check against.
    void checkSequences() {
        m_cursor.setSection("sequences");
        SequenceLimits limits;
        limits.nodes = static_cast<std::int64_t>(m_info.nodeNames.size());
        limits.rotations = m_info.nodeRotations;
        limits.translations = m_info.nodeTranslations;
        limits.uniformScales = m_info.nodeUniformScales;
        limits.alignedScales = m_info.nodeAlignedScales;
        limits.groundFrames = m_info.groundFrames;
        limits.triggers = static_cast<std::int64_t>(m_info.triggers.size());
        for (std::size_t i = 0; i < m_info.sequences.size(); ++i) {
            checkSequence(m_cursor, m_sequenceAt[i], i, m_info.sequences[i], limits);
        }
    }

    ByteCursor m_cursor;
    std::vector<std::size_t> m_sequenceAt;
    SequenceFileInfo m_info;
};

} // namespace

ReadResult<SequenceFileInfo> readSequenceFile(std::span<const std::uint8_t> bytes) {
    ReadResult<SequenceFileInfo> result;
    try {
        result.file = SequenceFileReader(bytes).read();
    } catch (const FormatError& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace kshinfo
