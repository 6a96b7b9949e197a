/*
 * Loads the whole file into memory when constructed, then decodes it front to back in one pass.
 * The read helpers share a single cursor, m_At, so the order of the calls is the file layout and
 * swapping two of them would shift what follows. A read that would pass the end clears m_Good,
 * which nothing sets again; the counted loops test it and stop. The result therefore comes back
 * partly filled on a short file, and ok tells whether to believe it.
 */
#pragma once

// Reads back a sequence file as the format lays it out, value by value, so
// that a test can look at what the export wrote.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

struct KamQuat16 {
    std::int16_t x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const KamQuat16&, const KamQuat16&) = default;
};

struct KamPoint {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const KamPoint&, const KamPoint&) = default;
};

// After a good read, bits holds exactly words entries.
struct KamSet {
    std::uint32_t words = 0;
    std::vector<std::uint32_t> bits;
};

struct KamSequence {
    std::string name;
    std::uint32_t flags = 0;
    std::int32_t keyframeCount = 0;
    float duration = 0;
    std::int32_t priority = 0, firstGroundKey = 0, groundKeyCount = 0, firstRotationKey = 0,
                 firstTranslationKey = 0, firstScaleKey = 0, firstObjectStateKey = 0, firstDecalStateKey = 0,
                 firstTrigger = 0, triggerCount = 0;
    float reservedTime = 0;
    KamSet sets[8]; // rotation, translation, scale, decals, IFL materials, visibility, frame, material frame
};

struct KamTrigger {
    std::uint32_t state = 0;
    float position = 0;
};

struct KamFile {
    // True only when no read failed and the last byte was consumed, so left-over bytes count as an
    // error too.
    bool ok = false;
    std::int32_t version = 0;
    std::vector<std::string> nodeNames;
    std::vector<KamQuat16> rotations;
    std::vector<KamPoint> translations;
    std::vector<float> uniformScales;
    std::vector<KamPoint> alignedScales;
    std::vector<KamPoint> groundTranslations;
    std::vector<KamQuat16> groundRotations;
    std::vector<KamSequence> sequences;
    std::vector<KamTrigger> triggers;
};

class KamReader {
public:
    // A path that cannot be opened leaves the buffer empty; the first read then fails and ok ends
    // up false.
    explicit KamReader(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Meant to be called once per reader, since the cursor is not rewound.
    KamFile read() {
        KamFile f;
        f.version = i32();
        // A count that cannot be read comes back as 0, so its loop is skipped; one that is too
        // large ends soon after the data runs out.
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.nodeNames.push_back(text());
        // Values the tests do not look at are still read, to move the cursor past them.
        u32();
        u32();
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.rotations.push_back(quat());
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.translations.push_back(point());
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.uniformScales.push_back(f32());
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.alignedScales.push_back(point());
        u32();
        // One count serves two arrays stored one after the other, translations first, so it is
        // kept instead of being counted down.
        const std::uint32_t ground = u32();
        for (std::uint32_t n = 0; n < ground && m_Good; ++n)
            f.groundTranslations.push_back(point());
        for (std::uint32_t n = 0; n < ground && m_Good; ++n)
            f.groundRotations.push_back(quat());
        u32();
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.sequences.push_back(sequence());
        // Braces evaluate their items from left to right, which guarantees that state is read
        // before position.
        for (std::uint32_t n = u32(); n-- > 0 && m_Good;)
            f.triggers.push_back({u32(), f32()});
        f.ok = m_Good && m_At == m_Bytes.size();
        return f;
    }

private:
    template <typename T> T value() {
        T v{};
        if (m_At + sizeof(T) > m_Bytes.size()) {
            m_Good = false;
            return v;
        }
        // Copied bytewise because the cursor may be unaligned, for example after a name of 5
        // characters.
        std::memcpy(&v, m_Bytes.data() + m_At, sizeof(T));
        m_At += sizeof(T);
        return v;
    }
    std::uint32_t u32() { return value<std::uint32_t>(); }
    std::int32_t i32() { return value<std::int32_t>(); }
    float f32() { return value<float>(); }
    std::string text() {
        const std::uint32_t length = u32();
        if (!m_Good || m_At + length > m_Bytes.size()) {
            m_Good = false;
            return {};
        }
        std::string s(m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_At),
                      m_Bytes.begin() + static_cast<std::ptrdiff_t>(m_At + length));
        m_At += length;
        return s;
    }
    KamQuat16 quat() {
        KamQuat16 q;
        q.x = value<std::int16_t>();
        q.y = value<std::int16_t>();
        q.z = value<std::int16_t>();
        q.w = value<std::int16_t>();
        return q;
    }
    KamPoint point() {
        KamPoint p;
        p.x = f32();
        p.y = f32();
        p.z = f32();
        return p;
    }
    KamSequence sequence() {
        KamSequence s;
        s.name = text();
        s.flags = u32();
        s.keyframeCount = i32();
        s.duration = f32();
        s.priority = i32();
        s.firstGroundKey = i32();
        s.groundKeyCount = i32();
        s.firstRotationKey = i32();
        s.firstTranslationKey = i32();
        s.firstScaleKey = i32();
        s.firstObjectStateKey = i32();
        s.firstDecalStateKey = i32();
        s.firstTrigger = i32();
        s.triggerCount = i32();
        s.reservedTime = f32();
        for (KamSet& set : s.sets) {
            set.words = u32();
            // The word count is stored twice. If the two differ, the file is marked bad and the
            // words of the set are not read.
            if (u32() != set.words)
                m_Good = false;
            for (std::uint32_t w = 0; w < set.words && m_Good; ++w)
                set.bits.push_back(u32());
        }
        return s;
    }

    std::vector<std::uint8_t> m_Bytes;
    std::size_t m_At = 0;
    bool m_Good = true;
};
