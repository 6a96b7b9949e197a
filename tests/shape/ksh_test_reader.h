// A strict test-side reader of shape files, written from the file layout: it
// walks the three areas with their own cursors, checks every guard in all
// three, and requires every area and the file to end exactly where the data
// ends. It records what the tests look at (guards, counts, names, materials).
#pragma once

#include "test_bytes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ShapeTest {

// Result of one read. After a failure it still holds whatever was collected up to that point, so
// check error before relying on the other fields.
struct ReadShape {
    std::string error;            // empty when the file is whole
    std::vector<uint32_t> counts; // the 17 counts of section 1
    int32_t smallestSize = 0;
    int32_t smallestDetailLevel = 0;
    std::vector<uint32_t> guards; // guard values in the order read
    // One entry per mesh, including those of type 4, which have nothing after the type word.
    std::vector<int32_t> meshTypes;
    std::vector<std::string> names;
    uint32_t sequenceCount = 0;
    std::vector<std::string> materialNames;
};

// Every read goes through a small function that checks the bounds, advances one cursor and returns
// false on failure, so steps can be chained with || in file order. The 32-, 16- and 8-bit cursors
// move independently; a fourth, m_tail, walks the sequences and materials behind the three areas.
class KshTestReader {
public:
    // Keeps a reference, not a copy: the bytes must outlive the reader.
    explicit KshTestReader(const Bytes& file) : m_file(file) {}

    ReadShape read() {
        ReadShape r;
        // Makes sure a failed read never comes back with an empty error, which callers take to
        // mean success.
        if (!readAll(r) && r.error.empty()) {
            r.error = "unknown failure";
        }
        return r;
    }

private:
    // Keeps the first message, since later ones are mostly consequences of it, and returns false
    // so that callers can report and leave in one statement.
    bool fail(ReadShape& r, const std::string& message) {
        if (r.error.empty()) {
            r.error = message;
        }
        return false;
    }
    bool get32(ReadShape& r, uint32_t& v) {
        if (m_p32 + 4 > m_end32) {
            return fail(r, "32-bit area overrun");
        }
        v = u32At(m_file, m_p32);
        m_p32 += 4;
        return true;
    }
    bool get16(ReadShape& r, uint16_t& v) {
        if (m_p16 + 2 > m_end16) {
            return fail(r, "16-bit area overrun");
        }
        v = u16At(m_file, m_p16);
        m_p16 += 2;
        return true;
    }
    bool get8(ReadShape& r, uint8_t& v) {
        if (m_p8 + 1 > m_end8) {
            return fail(r, "8-bit area overrun");
        }
        v = m_file[m_p8];
        m_p8 += 1;
        return true;
    }
    // Goes value by value through get32, so a count that is too large stops with an overrun at the
    // end of the area instead of moving the cursor past it. skip16 and skip8 work the same way.
    bool skip32(ReadShape& r, std::size_t n) {
        uint32_t v;
        for (std::size_t i = 0; i < n; ++i) {
            if (!get32(r, v)) {
                return false;
            }
        }
        return true;
    }
    bool skip16(ReadShape& r, std::size_t n) {
        uint16_t v;
        for (std::size_t i = 0; i < n; ++i) {
            if (!get16(r, v)) {
                return false;
            }
        }
        return true;
    }
    bool skip8(ReadShape& r, std::size_t n) {
        uint8_t v;
        for (std::size_t i = 0; i < n; ++i) {
            if (!get8(r, v)) {
                return false;
            }
        }
        return true;
    }
    // Reads one guard value from each area. Guards are numbered from 0 in file order, and the
    // narrower areas hold only the low bits: guard 300 reads 300, 300 and 44. A mismatch means
    // that at least one cursor is out of step, so the error appears near the section that caused
    // it.
    bool guard(ReadShape& r) {
        uint32_t g32;
        uint16_t g16;
        uint8_t g8;
        if (!get32(r, g32) || !get16(r, g16) || !get8(r, g8)) {
            return false;
        }
        // The number of guards already accepted is the number the next one must have, so the push
        // below has to come after the comparison.
        const uint32_t expected = static_cast<uint32_t>(r.guards.size());
        if (g32 != expected || g16 != (expected & 0xFFFF) || g8 != (expected & 0xFF)) {
            return fail(r, "guard " + std::to_string(expected) + " reads " + std::to_string(g32) + "/" +
                               std::to_string(g16) + "/" + std::to_string(g8));
        }
        r.guards.push_back(g32);
        return true;
    }
    // Bounded by the end of the file, because the part after the three areas has no end offset of
    // its own.
    bool tail32(ReadShape& r, uint32_t& v) {
        if (m_tail + 4 > m_file.size()) {
            return fail(r, "file ends inside the sequences or materials");
        }
        v = u32At(m_file, m_tail);
        m_tail += 4;
        return true;
    }
    bool tailSet(ReadShape& r) {
        uint32_t w1, w2;
        if (!tail32(r, w1) || !tail32(r, w2)) {
            return false;
        }
        // The header is two equal word counts, followed by that many words. The limit of 32 words
        // allows sets of up to 1024 bits.
        if (w1 != w2 || w1 > 32) {
            return fail(r, "bad integer set header");
        }
        uint32_t v;
        for (uint32_t i = 0; i < w1; ++i) {
            if (!tail32(r, v)) {
                return false;
            }
        }
        return true;
    }
    bool mesh(ReadShape& r) {
        uint32_t type;
        if (!get32(r, type)) {
            return false;
        }
        r.meshTypes.push_back(static_cast<int32_t>(type));
        // A type 4 mesh consists of the type word alone; it has no guards, so reading one here
        // would put the numbering out of step.
        if (type == 4) {
            return true;
        }
        uint32_t vertices, texCoords, primitives, indices, secondary, bones, influences, bones2;
        // The order of the conditions is the order in the file, and each count must be read before
        // the skip that uses it. A vertex takes three words in each of two runs plus one byte in
        // the 8-bit area; a texture coordinate takes two words.
        if (!guard(r) || !skip32(r, 13) || !get32(r, vertices) || !skip32(r, 3u * vertices) ||
            !get32(r, texCoords) || !skip32(r, 2u * texCoords) || !skip32(r, 3u * vertices) ||
            !skip8(r, vertices) || !get32(r, primitives)) {
            return false;
        }
        // Each primitive is split over two areas: two 16-bit values and one 32-bit word.
        for (uint32_t i = 0; i < primitives; ++i) {
            if (!skip16(r, 2) || !skip32(r, 1)) {
                return false;
            }
        }
        if (!get32(r, indices) || !skip16(r, indices) || !get32(r, secondary) || !skip16(r, secondary) ||
            !skip32(r, 2) || !guard(r)) {
            return false;
        }
        // Only type 1 has the skin data that follows; other types end with the guard just read.
        if (type != 1) {
            return true;
        }
        uint32_t again;
        // The skin part repeats the vertex count. If get32 itself fails, its overrun message is
        // already recorded and fail() keeps it.
        if (!get32(r, again) || again != vertices) {
            return fail(r, "skin vertex count differs");
        }
        // Per vertex there are six words and one byte, per bone 16 words and later one more, per
        // influence three words. The bone count is stored twice and both must agree. A third guard
        // closes the skin part.
        return skip32(r, 6u * vertices) && skip8(r, vertices) && get32(r, bones) && skip32(r, 16u * bones) &&
               get32(r, influences) && skip32(r, 3u * influences) && get32(r, bones2) &&
               (bones2 == bones || fail(r, "skin bone count differs")) && skip32(r, bones2) && guard(r);
    }

    bool readAll(ReadShape& r) {
        // The four header words take 16 bytes, and u32At below needs them to be there.
        if (m_file.size() < 16) {
            return fail(r, "no header");
        }
        const uint32_t version = u32At(m_file, 0), size = u32At(m_file, 4), a16 = u32At(m_file, 8),
                       a8 = u32At(m_file, 12);
        // The header counts in 4-byte words from byte 16 on. With a16 = 100, a8 = 120 and size =
        // 130, the 32-bit area is bytes 16 to 416, the 16-bit area ends at 496 and the 8-bit area
        // at 536. The comparisons keep the ends in that order, and 4ull makes the file size test
        // in 64 bits, so a huge size cannot wrap around.
        if (version != 24 || a16 > a8 || a8 > size || 16 + 4ull * size > m_file.size()) {
            return fail(r, "bad header");
        }
        m_p32 = 16;
        m_end32 = 16 + 4 * a16;
        m_p16 = m_end32;
        m_end16 = 16 + 4 * a8;
        m_p8 = m_end16;
        m_end8 = 16 + 4 * size;
        m_tail = m_end8;

        r.counts.resize(17);
        for (uint32_t& c : r.counts) {
            if (!get32(r, c)) {
                return false;
            }
        }
        uint32_t v;
        if (!get32(r, v)) {
            return false;
        }
        r.smallestSize = static_cast<int32_t>(v);
        if (!get32(r, v)) {
            return false;
        }
        r.smallestDetailLevel = static_cast<int32_t>(v);
        const auto& c = r.counts;
        // These positions fix the meaning of the 17 counts for all skips below; a count read from
        // the wrong slot would surface as a guard mismatch or an overrun.
        const uint32_t nodes = c[0], objects = c[1], decals = c[2], subShapes = c[3], ifls = c[4],
                       rotations = c[5], translations = c[6], uniform = c[7], aligned = c[8], oriented = c[9],
                       ground = c[10], objectStates = c[11], decalStates = c[12], triggers = c[13],
                       details = c[14], meshes = c[15], names = c[16];
        // Guards 0 to 7 are read here, with the fixed-size records of each kind between them. The
        // sub-shapes take two separate runs of three words each.
        if (!guard(r) || !skip32(r, 11) || !guard(r) || !skip32(r, 5u * nodes) || !guard(r) ||
            !skip32(r, 6u * objects) || !guard(r) || !skip32(r, 5u * decals) || !guard(r) ||
            !skip32(r, 5u * ifls) || !guard(r) || !skip32(r, 3u * subShapes) || !guard(r) ||
            !skip32(r, 3u * subShapes) || !guard(r)) {
            return false;
        }
        // Each node has four 16-bit values and three words. As the areas have separate cursors,
        // only the order within one area matters, not how the reads of different areas are mixed.
        for (uint32_t i = 0; i < nodes; ++i) {
            if (!skip16(r, 4) || !skip32(r, 3)) {
                return false;
            }
        }
        // Guards 8 to 14 are read here, so the first mesh that has guards starts with 15. With the
        // two after the meshes and the names, a file has 17 guards plus two per plain mesh and
        // three per type 1 mesh: one of each makes 22.
        if (!skip32(r, 3u * translations) || !skip16(r, 4u * rotations) || !guard(r) || !skip32(r, uniform) ||
            !skip32(r, 3u * aligned) || !skip32(r, 3u * oriented) || !skip16(r, 4u * oriented) || !guard(r) ||
            !skip32(r, 3u * ground) || !skip16(r, 4u * ground) || !guard(r) ||
            !skip32(r, 3u * objectStates) || !guard(r) || !skip32(r, decalStates) || !guard(r) ||
            !skip32(r, 2u * triggers) || !guard(r) || !skip32(r, 7u * details) || !guard(r)) {
            return false;
        }
        for (uint32_t i = 0; i < meshes; ++i) {
            if (!mesh(r)) {
                return false;
            }
        }
        if (!guard(r)) {
            return false;
        }
        for (uint32_t i = 0; i < names; ++i) {
            std::string name;
            uint8_t ch;
            while (true) {
                // The bounds check in get8 also ends this loop when the final zero byte of a name
                // is missing.
                if (!get8(r, ch)) {
                    return false;
                }
                if (ch == 0) {
                    break;
                }
                name.push_back(static_cast<char>(ch));
            }
            r.names.push_back(name);
        }
        if (!guard(r)) {
            return false;
        }
        // Every area ends here, apart from its padding.
        if (m_p32 != m_end32) {
            return fail(r, "32-bit area has unread words");
        }
        // Area ends fall on 4-byte steps, so an odd number of 16-bit values leaves one to fill: 7
        // values take 14 bytes and are followed by a single zero value. The 32-bit area never
        // needs padding and had to end exactly.
        if (m_end16 - m_p16 > 2 || (m_end16 - m_p16 == 2 && u16At(m_file, m_p16) != 0)) {
            return fail(r, "16-bit area has unread values");
        }
        // Up to three bytes can be needed to reach the next 4-byte step; four or more would be
        // data that was not read.
        if (m_end8 - m_p8 > 3) {
            return fail(r, "8-bit area has unread bytes");
        }
        for (std::size_t p = m_p8; p < m_end8; ++p) {
            if (m_file[p] != 0) {
                return fail(r, "8-bit padding is not zero");
            }
        }
        // Sequences and materials.
        if (!tail32(r, r.sequenceCount)) {
            return false;
        }
        for (uint32_t s = 0; s < r.sequenceCount; ++s) {
            // Each sequence is 15 words followed by 8 integer sets, whose lengths vary, so the
            // sets have to be walked one by one to find the next sequence.
            for (int k = 0; k < 15; ++k) {
                if (!tail32(r, v)) {
                    return false;
                }
            }
            for (int k = 0; k < 8; ++k) {
                if (!tailSet(r)) {
                    return false;
                }
            }
        }
        // The size is tested first, so the byte is read only if it exists. After this single byte
        // the words that follow are no longer aligned to 4 bytes.
        if (m_tail >= m_file.size() || m_file[m_tail] != 1) {
            return fail(r, "material list does not start with the byte 1");
        }
        ++m_tail;
        uint32_t materials;
        if (!tail32(r, materials)) {
            return false;
        }
        for (uint32_t i = 0; i < materials; ++i) {
            if (m_tail >= m_file.size()) {
                return fail(r, "file ends in the material names");
            }
            // Names here start with a length byte and have no closing zero, unlike those in the
            // 8-bit area, so a name has at most 255 characters.
            const std::size_t n = m_file[m_tail++];
            if (m_tail + n > m_file.size()) {
                return fail(r, "file ends in the material names");
            }
            r.materialNames.emplace_back(m_file.begin() + static_cast<std::ptrdiff_t>(m_tail),
                                         m_file.begin() + static_cast<std::ptrdiff_t>(m_tail + n));
            m_tail += n;
        }
        // The remaining data, six words per material, comes after all the names and not beside
        // each one.
        for (uint32_t i = 0; i < 6u * materials; ++i) {
            if (!tail32(r, v)) {
                return false;
            }
        }
        // The material list is the last thing in the file, so any byte left over means that writer
        // and reader disagree on the layout.
        if (m_tail != m_file.size()) {
            return fail(r, "bytes after the material list");
        }
        return true;
    }

    const Bytes& m_file;
    std::size_t m_p32 = 0, m_end32 = 0, m_p16 = 0, m_end16 = 0, m_p8 = 0, m_end8 = 0, m_tail = 0;
};

// Returns a result that owns copies of the strings and values, so it stays valid after the file
// bytes are gone.
inline ReadShape readShapeFile(const Bytes& file) {
    return KshTestReader(file).read();
}

} // namespace ShapeTest
