// ShapeStream: collects the 32-, 16- and 8-bit areas of a shape file
// and writes them behind the 16-byte header.
#pragma once

#include "shape/math.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <vector>

namespace KSH {

inline constexpr int32_t kShapeFileVersion = 24;

class ShapeStream {
public:
    // Collect keeps the three areas in memory for flush. CountOnly keeps no
    // values, only how many each area would hold. Write32, Write16 and Write8
    // send the values of that width straight to the output (through a small
    // buffer) and only count the others: a writer that knows the counts, and
    // so the header, writes the data block with one such pass per area
    // instead of holding the areas.
    enum class Mode { Collect, CountOnly, Write32, Write16, Write8 };

    explicit ShapeStream(std::ostream& output, int32_t version = kShapeFileVersion,
                         Mode mode = Mode::Collect);

    // Values appended to each area so far, in every mode.
    std::size_t count32() const { return m_counted32; }
    std::size_t count16() const { return m_counted16; }
    std::size_t count8() const { return m_counted8; }

    // The header of a data block whose areas hold that many values before
    // the padding flush and finish add.
    static void writeHeader(std::ostream& output, int32_t version, std::size_t words32, std::size_t words16,
                            std::size_t bytes8);

    // Append n values to the area of that width. Floats go to put32 as their bit pattern.
    void put32(const uint32_t* values, std::size_t n);
    void put32(const int32_t* values, std::size_t n);
    void put32(const float* values, std::size_t n);
    void put16(const uint16_t* values, std::size_t n);
    void put16(const int16_t* values, std::size_t n);
    void put8(const uint8_t* values, std::size_t n);

    // Single values.
    void put32(uint32_t value) { put32(&value, 1); }
    void put32(int32_t value) { put32(&value, 1); }
    void put32(float value) { put32(&value, 1); }
    void put16(uint16_t value) { put16(&value, 1); }
    void put8(uint8_t value) { put8(&value, 1); }

    // put32 of x, y, z.
    void putPoint(const Point& p);
    // putPoint of every point, in order (x, y of every 2D point).
    void putPoints(const std::vector<Point>& points);
    void putPoints(const std::vector<Point2D>& points);
    // put16 of toQuat16(q): x, y, z, w.
    void putQuat16(const Quaternion& q);
    // put32 of the 16 floats, row-major.
    void putMatrix(const Matrix& m);
    // put32(guardCount), put16(guardCount mod 65536), put8(guardCount mod 256), guardCount + 1.
    void putGuard();

    // Pads the 16-bit area to an even count and the 8-bit area to a multiple of
    // 4 bytes, then writes the header (version, total size, start of the 16-bit
    // area, start of the 8-bit area, in 32-bit words) and the three areas,
    // little-endian. Returns false when the stream is in a failed state afterwards.
    bool flush();
    // Write modes: pads the area of the pass as flush would and sends what is
    // still buffered. Returns false when the stream is in a failed state.
    bool finish();

    int32_t version() const { return m_version; }
    int32_t guardCount() const { return m_guardCount; }
    const std::vector<uint32_t>& words32() const { return m_words32; }
    const std::vector<uint16_t>& words16() const { return m_words16; }
    const std::vector<uint8_t>& bytes8() const { return m_bytes8; }

private:
    template <typename Area, typename T>
    void append(std::vector<Area>& area, std::size_t& counted, Mode pass, const T* values, std::size_t n);
    // Sends the buffered bytes once the buffer is full, or when `always`.
    void sendPending(bool always = false);

    std::ostream& m_output;
    int32_t m_version;
    int32_t m_guardCount = 0;
    Mode m_mode;
    std::vector<char> m_pending; // write modes: bytes not yet sent, the first m_pendingSize
    std::size_t m_pendingSize = 0;
    std::size_t m_counted32 = 0;
    std::size_t m_counted16 = 0;
    std::size_t m_counted8 = 0;
    std::vector<uint32_t> m_words32;
    std::vector<uint16_t> m_words16;
    std::vector<uint8_t> m_bytes8;
};

} // namespace KSH
