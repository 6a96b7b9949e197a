/*
 * Turns the bytes of a sequence file into a SequenceFileInfo or an error text. One cursor walks
 * the file from front to back, so the order of the calls in read() is the file layout, and each
 * step leaves the cursor where the next one begins. The steps fill one shared m_info, and the
 * ranges of the sequences are tested only after the last byte is read. A FormatError from any step
 * ends the read and is turned into text in readSequenceFile.
 */
#include "sequence_file_reader.h"

#include "byte_cursor.h"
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

// Good for one read: read() moves m_info out and leaves the cursor at the end.
class SequenceFileReader {
public:
    explicit SequenceFileReader(std::span<const std::uint8_t> bytes) : m_cursor("file", bytes, 0) {}

    SequenceFileInfo read() {
        m_cursor.setSection("header");
        m_info.version = m_cursor.u32();
        // Tested before any count is read, since the steps below fit this version's layout only.
        if (m_info.version != kFormatVersion) {
            m_cursor.fail(0, "version " + std::to_string(m_info.version) + ", expected " +
                                 std::to_string(kFormatVersion));
        }
        readNodeNames();
        // Lists this format version keeps empty; anything else here means a
        // layout this reader does not know.
        reserved("node names", 2);
        readRotations();
        readTranslations("node translations", m_info.translations);
        // The cast loses nothing, as the list was sized by a 32-bit count from the file.
        m_info.nodeTranslations = static_cast<std::int32_t>(m_info.translations.size());
        readUniformScales();
        readTranslations("aligned scales", m_info.alignedScales);
        m_info.nodeAlignedScales = static_cast<std::int32_t>(m_info.alignedScales.size());
        reserved("aligned scales", 1);
        readTranslations("ground", m_info.groundTranslations);
        // Has to be set before readGroundRotations, which takes its length from it.
        m_info.groundFrames = static_cast<std::int32_t>(m_info.groundTranslations.size());
        readGroundRotations();
        reserved("ground", 1);
        readSequences();
        readTriggers();
        // Bytes after the triggers mean that the counts did not describe the whole file, so they
        // are an error and not ignored.
        if (m_cursor.remaining() != 0) {
            m_cursor.fail(countOf(static_cast<std::int64_t>(m_cursor.remaining()), "bytes") +
                          " left over after the trigger list");
        }
        checkSequences();
        // m_info is a member, so a plain return would copy every list.
        return std::move(m_info);
    }

private:
    void readNodeNames() {
        m_cursor.setSection("node names");
        const std::int32_t nameCount = m_cursor.i32();
        // The smallest name takes 4 bytes, so with 40 bytes left a count above 10 cannot be true
        // and is refused before the loop.
        const std::size_t n = m_cursor.checkCount(nameCount, kMinNameBytes, "node names");
        for (std::size_t i = 0; i < n; ++i) {
            m_info.nodeNames.push_back(readName("node name " + std::to_string(i)));
        }
    }

    // Names are stored inline behind a 32-bit length here, whereas a sequence in a shape file
    // holds an index into a name table.
    std::string readName(const std::string& what) {
        const std::int32_t length = m_cursor.i32();
        return m_cursor.text(m_cursor.checkCount(length, 1, "bytes of " + what));
    }

    void reserved(std::string_view section, int words) {
        m_cursor.setSection(section);
        for (int i = 0; i < words; ++i) {
            // Taken before the read, so that the error points at the word itself.
            const std::size_t at = m_cursor.offset();
            const std::uint32_t value = m_cursor.u32();
            if (value != 0) {
                m_cursor.fail(at, "found " + std::to_string(value) +
                                      " where this format version always has 0 (an empty list)");
            }
        }
    }

    // `n` rotations of four signed 16-bit values each.
    void readQuats(std::size_t n, std::vector<Quat16>& out) {
        out.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            Quat16 q;
            // The cursor gives unsigned values; the cast brings the sign back, so 0xFFFF becomes
            // -1.
            q.x = static_cast<std::int16_t>(m_cursor.u16());
            q.y = static_cast<std::int16_t>(m_cursor.u16());
            q.z = static_cast<std::int16_t>(m_cursor.u16());
            q.w = static_cast<std::int16_t>(m_cursor.u16());
            out.push_back(q);
        }
    }

    void readRotations() {
        m_cursor.setSection("node rotations");
        const std::int32_t n = m_cursor.i32();
        readQuats(m_cursor.checkCount(n, 8, "node rotations"), m_info.rotations);
        m_info.nodeRotations = n;
    }

    // As many as the ground translations, without a count of their own.
    void readGroundRotations() {
        // No section is set here: the one named "ground" by the readTranslations call before it
        // still holds.
        readQuats(m_cursor.checkCount(m_info.groundFrames, 8, "ground rotations"), m_info.groundRotations);
    }

    void readUniformScales() {
        m_cursor.setSection("uniform scales");
        const std::int32_t n = m_cursor.i32();
        const std::size_t scales = m_cursor.checkCount(n, 4, "uniform scales");
        m_info.uniformScales.reserve(scales);
        for (std::size_t i = 0; i < scales; ++i)
            m_info.uniformScales.push_back(m_cursor.f32());
        m_info.nodeUniformScales = n;
    }

    // Three floats each: translations, and aligned scales alike.
    void readTranslations(std::string_view section, std::vector<Point>& out) {
        m_cursor.setSection(section);
        const std::int32_t n = m_cursor.i32();
        // A point is three floats, hence 12 bytes. The section name also serves as the name of the
        // counted items.
        const std::size_t points = m_cursor.checkCount(n, 12, std::string(section));
        out.reserve(points);
        for (std::size_t i = 0; i < points; ++i) {
            Point p;
            p.x = m_cursor.f32();
            p.y = m_cursor.f32();
            p.z = m_cursor.f32();
            out.push_back(p);
        }
    }

    void readSequences() {
        m_cursor.setSection("sequences");
        const std::int32_t sequenceCount = m_cursor.i32();
        // The smallest record is 4 + 56 + 64 = 124 bytes, so 1000 bytes can hold at most 8
        // sequences.
        const std::size_t n = m_cursor.checkCount(sequenceCount, kMinSequenceBytes, "sequences");
        for (std::size_t i = 0; i < n; ++i) {
            // The cursor will have moved on by the time checkSequences runs, so the start of each
            // record is noted for its errors.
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
        // The last section set was "triggers", but a range error found here belongs to a sequence.
        m_cursor.setSection("sequences");
        // The limits for object states and decal states stay unset too, so checkSequence skips
        // those two ranges but still derives their key counts.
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
    // Runs parallel to m_info.sequences: entry i is the offset of record i.
    std::vector<std::size_t> m_sequenceAt;
    SequenceFileInfo m_info;
};

} // namespace

ReadResult<SequenceFileInfo> readSequenceFile(std::span<const std::uint8_t> bytes) {
    ReadResult<SequenceFileInfo> result;
    // Only FormatError becomes an error text; other exceptions, such as std::bad_alloc, reach the
    // caller. After a failure `file` keeps its initial value, because the assignment is not
    // reached.
    try {
        result.file = SequenceFileReader(bytes).read();
    } catch (const FormatError& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace kshinfo
