// Helpers for the LWO2 tests: the shared sample files, a byte builder for
// files made by hand, and a chunk walker of its own (so that the tests do not
// locate chunks with the code they test).
#pragma once

#include "support/samples.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace lwo2test {

using Bytes = std::vector<uint8_t>;

inline std::string samplePath(const std::string& relative) { return kestrel_test::samplePath(relative).string(); }

// Every LWO2 object among the shared samples.
inline const std::vector<std::string>& sampleFiles() {
    static const std::vector<std::string> files = {
        "objects/Subdivision.lwo",
        "objects/box_2uv_1unused.lwo",
        "objects/boxuv.lwo",
        "objects/concave_polygon.lwo",
        "objects/nonplanar_polygon.lwo",
        "objects/sphere_with_gradient.lwo",
        "objects/sphere_with_mat_gloss_10pc.lwo",
        "objects/transparency.lwo",
        "objects/MappingModes/earth_planar_x.lwo",
        "objects/MappingModes/earth_planar_y.lwo",
        "objects/MappingModes/earth_planar_z.lwo",
        "objects/MappingModes/earth_uv_cylindrical_y.lwo",
        "scenes/simple_cube.lwo",
    };
    return files;
}

inline Bytes readBytes(const std::string& path) { return kestrel_test::readFixtureBytes(path); }

// --- building files by hand ------------------------------------------------

struct B {
    Bytes bytes;

    B& u1(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    B& u2(uint16_t v) { return u1(static_cast<uint8_t>(v >> 8)).u1(static_cast<uint8_t>(v)); }
    B& u4(uint32_t v) { return u2(static_cast<uint16_t>(v >> 16)).u2(static_cast<uint16_t>(v)); }
    B& id(const char* four) {
        for (int i = 0; i < 4; ++i)
            u1(static_cast<uint8_t>(four[i]));
        return *this;
    }
    B& f4(float v) { return u4(std::bit_cast<uint32_t>(v)); }
    B& vec(float x, float y, float z) { return f4(x).f4(y).f4(z); }
    // Shortest VX unless `wide` asks for the 4-byte form.
    B& vx(uint32_t v, bool wide = false) {
        return (v < 0xFF00 && !wide) ? u2(static_cast<uint16_t>(v)) : u4(0xFF000000u | v);
    }
    B& s0(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        u1(0);
        if (bytes.size() & 1)
            u1(0);
        return *this;
    }
    B& raw(const Bytes& more) {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    operator Bytes() const { return bytes; }
};

// A chunk with a 4-byte size, or a sub-chunk with a 2-byte size; the pad
// byte follows an odd size.
inline Bytes chunk(const char* id, const Bytes& body) {
    B b;
    b.id(id).u4(static_cast<uint32_t>(body.size())).raw(body);
    if (body.size() & 1)
        b.u1(0);
    return b;
}

inline Bytes sub(const char* id, const Bytes& body) {
    B b;
    b.id(id).u2(static_cast<uint16_t>(body.size())).raw(body);
    if (body.size() & 1)
        b.u1(0);
    return b;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline Bytes form(const std::vector<Bytes>& chunks) {
    B b;
    Bytes body;
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    b.id("FORM").u4(static_cast<uint32_t>(body.size() + 4)).id("LWO2").raw(body);
    return b;
}

// Offset of chunk i in form(chunks).
inline size_t chunkOffset(const std::vector<Bytes>& chunks, size_t i) {
    size_t at = 12;
    for (size_t k = 0; k < i; ++k)
        at += chunks[k].size();
    return at;
}

inline uint32_t getU4(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline uint16_t getU2(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
inline void putU4(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void putU2(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// --- walking a well-formed file ---------------------------------------------

struct Place {
    std::string path;  // "FORM.SURF.BLOK.IMAP"
    size_t offset = 0; // of the ID
    bool sub = false;  // 2-byte size
    uint32_t size = 0;
    size_t parentEnd = 0; // end of the data of the container
    size_t dataBegin() const { return offset + (sub ? 6 : 8); }
    size_t end() const { return dataBegin() + size + (size & 1); }
};

namespace detail {

inline size_t skipS0(const Bytes& b, size_t at) {
    while (b[at] != 0)
        ++at;
    ++at;
    return (at & 1) ? at + 1 : at;
}

inline void walkSubs(const Bytes& b, const std::string& path, size_t begin, size_t end,
                     std::vector<Place>& out) {
    for (size_t at = begin; at + 6 <= end;) {
        Place p;
        p.path = path + "." + std::string(b.begin() + at, b.begin() + at + 4);
        p.offset = at;
        p.sub = true;
        p.size = getU2(b, at + 4);
        p.parentEnd = end;
        out.push_back(p);
        const std::string id = p.path.substr(p.path.size() - 4);
        const size_t data = p.dataBegin();
        if (id == "BLOK" || id == "TMAP")
            walkSubs(b, p.path, data, data + p.size, out);
        else if (p.path.size() >= 10 && p.path.compare(p.path.size() - 10, 5, ".BLOK") == 0 && at == begin)
            walkSubs(b, p.path, skipS0(b, data), data + p.size, out); // a block header
        at = p.end();
    }
}

} // namespace detail

// Every top-level chunk and the sub-chunks of CLIP and SURF, blocks and
// their headers and texture placements included.
inline std::vector<Place> places(const Bytes& b) {
    std::vector<Place> out;
    const size_t end = 8 + getU4(b, 4);
    for (size_t at = 12; at + 8 <= end;) {
        Place p;
        p.path = "FORM." + std::string(b.begin() + at, b.begin() + at + 4);
        p.offset = at;
        p.size = getU4(b, at + 4);
        p.parentEnd = end;
        out.push_back(p);
        const size_t data = p.dataBegin();
        if (p.path == "FORM.SURF")
            detail::walkSubs(b, p.path, detail::skipS0(b, detail::skipS0(b, data)), data + p.size, out);
        else if (p.path == "FORM.CLIP")
            detail::walkSubs(b, p.path, data + 4, data + p.size, out);
        at = p.end();
    }
    return out;
}

} // namespace lwo2test
