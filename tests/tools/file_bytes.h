#pragma once

// Hand-made shape and sequence files for the inspector's tests: a tiny
// little-endian byte builder and one small shape / sequence file that uses
// every list, with knobs to break it in one place at a time.

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kshinfo_test {

using Bytes = std::vector<std::uint8_t>;

inline void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}
inline void putF(Bytes& out, float v) {
    put32(out, std::bit_cast<std::uint32_t>(v));
}
inline void put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Collects the three areas of a shape file's data block and its tail, and
// assembles them behind the header.
struct ShapeFileBuilder {
    Bytes a32, a16, a8, tail;
    std::uint32_t guardCount = 0;
    // Byte offset of each guard within each area, by guard number.
    std::vector<std::size_t> guardAt32, guardAt16, guardAt8;

    void w32(std::uint32_t v) { put32(a32, v); }
    void i32(std::int32_t v) { put32(a32, static_cast<std::uint32_t>(v)); }
    void f32(float v) { putF(a32, v); }
    void w16(std::uint16_t v) { put16(a16, v); }
    void w8(std::uint8_t v) { a8.push_back(v); }
    void zeros32(int n) {
        for (int i = 0; i < n; ++i) {
            w32(0);
        }
    }
    void zeros16(int n) {
        for (int i = 0; i < n; ++i) {
            w16(0);
        }
    }

    void guard() {
        guardAt32.push_back(a32.size());
        guardAt16.push_back(a16.size());
        guardAt8.push_back(a8.size());
        w32(guardCount);
        w16(static_cast<std::uint16_t>(guardCount));
        w8(static_cast<std::uint8_t>(guardCount));
        ++guardCount;
    }

    Bytes bytes() const {
        Bytes b16 = a16, b8 = a8;
        if (b16.size() / 2 % 2 != 0) {
            put16(b16, 0);
        }
        while (b8.size() % 4 != 0) {
            b8.push_back(0);
        }
        const auto w = static_cast<std::uint32_t>(a32.size() / 4);
        const auto h = static_cast<std::uint32_t>(b16.size() / 4);
        const auto b = static_cast<std::uint32_t>(b8.size() / 4);
        Bytes out;
        put32(out, 24);
        put32(out, w + h + b);
        put32(out, w);
        put32(out, w + h);
        for (const Bytes* part :
             {&a32, static_cast<const Bytes*>(&b16), static_cast<const Bytes*>(&b8), &tail}) {
            out.insert(out.end(), part->begin(), part->end());
        }
        return out;
    }
};

// The 269-byte file of a shape with every list empty.
inline Bytes emptyShapeFile() {
    ShapeFileBuilder f;
    f.zeros32(19);
    f.guard();
    f.zeros32(11);
    for (int i = 0; i < 16; ++i) {
        f.guard();
    }
    put32(f.tail, 0);
    f.tail.push_back(1);
    put32(f.tail, 0);
    return f.bytes();
}

// The 52-byte sequence file with nothing in it.
inline Bytes emptySequenceFile() {
    Bytes out;
    put32(out, 24);
    for (int i = 0; i < 12; ++i) {
        put32(out, 0);
    }
    return out;
}

inline void putSet(Bytes& out, std::uint32_t words, std::uint32_t copy, std::uint32_t bits) {
    put32(out, words);
    put32(out, copy);
    for (std::uint32_t i = 0; i < words; ++i) {
        put32(out, i == 0 ? bits : 0);
    }
}

// A small consistent shape: nodes Root and Body (child of Root); object 0
// "Body" with a standard mesh and a null mesh, object 1 "Skin" with a skin
// mesh and a null mesh; two details, one subshape, one IFL material, one
// material "wood", one trigger, one ground frame, and one sequence "walk" of
// two keyframes animating Body's rotation and translation, object 0's
// visibility and the IFL material. Each field below breaks it when changed.
struct TestShape {
    std::int32_t nodeCount = 2;
    std::int32_t rootName = 0;
    std::int32_t rootParent = -1;
    std::int32_t bodyParent = 0;
    std::int32_t objectNode = 1;
    std::int32_t objectFirstMesh = 0;
    std::int32_t iflMaterial = 0;
    std::uint16_t meshIndex2 = 2;     // third index of mesh 0
    std::uint16_t primitiveCount = 3; // index count of mesh 0's primitive
    std::uint32_t primitiveType = 0x20000000;
    std::int32_t influenceVertex = 2;
    std::int32_t boneNode = 1;
    std::int32_t boneCopy = 1;
    std::int32_t sequenceName = 5;
    std::int32_t firstRotationKey = 0;
    std::int32_t firstGroundKey = 0;
    std::int32_t triggerCount = 1;
    std::uint32_t visibilityCopy = 1;
    std::uint8_t materialMarker = 1;
    std::int32_t reflectanceMaterial = 0;
    // Guard number to write wrong, and in which area (32, 16 or 8).
    std::int64_t badGuard = -1;
    int badGuardArea = 32;
    int extra16 = 0; // 16-bit values after the last guard, beyond the padding
    // Values a file may hold that are no numbers to compute with.
    float radius = 0.5f;      // the shape's, first of its bounds
    float upperBoundY = 0.5f; // the shape's
    float bodyRestX = 0.0f;   // rest translation of node 1
    float meshVertexZ = 0.0f; // vertex 0 of mesh 0
    float meshCenterX = 0.0f; // of mesh 0
    float duration = 1.0f;    // of the sequence

    static constexpr const char* kNames[] = {"Root",        "Body", "Skin",    "Detail-1",
                                             "Collision-1", "walk", "fire.ifl"};

    Bytes build() const {
        ShapeFileBuilder f;
        auto guard = [&] {
            const std::uint32_t g = f.guardCount;
            f.guard();
            if (g == badGuard) {
                const std::size_t at = badGuardArea == 32   ? f.guardAt32.back()
                                       : badGuardArea == 16 ? f.guardAt16.back()
                                                            : f.guardAt8.back();
                Bytes& area = badGuardArea == 32 ? f.a32 : badGuardArea == 16 ? f.a16 : f.a8;
                area[at] ^= 0x40;
            }
        };
        // counts
        for (std::int32_t c : {nodeCount, 2, 0, 1, 1, 2, 2, 0, 0, 0, 1, 4, 0, 1, 2, 4, 7}) {
            f.i32(c);
        }
        f.i32(1);
        f.i32(1);
        guard();
        // bounds
        for (int i = 0; i < 11; ++i) {
            f.f32(i == 0 ? radius : i == 9 ? upperBoundY : 0.5f);
        }
        guard();
        // nodes
        for (std::int32_t v : {rootName, rootParent, -1, -1, -1, 1, bodyParent, -1, -1, -1}) {
            f.i32(v);
        }
        guard();
        // objects
        for (std::int32_t v : {1, 2, objectFirstMesh, objectNode, -1, -1, 2, 2, 2, 1, -1, -1}) {
            f.i32(v);
        }
        guard();
        guard(); // decals
        for (std::int32_t v : {6, iflMaterial, 0, 0, 0}) {
            f.i32(v);
        }
        guard();
        for (std::int32_t v : {0, 0, 0}) { // subshape first node, object, decal
            f.i32(v);
        }
        guard();
        for (std::int32_t v : {2, 2, 0}) {
            f.i32(v);
        }
        guard();
        // node transforms: rest rotation and translation per node, then keys
        for (int n = 0; n < 2; ++n) {
            f.zeros16(3);
            f.w16(32767);
            f.f32(n == 1 ? bodyRestX : 0.0f);
            f.zeros32(2);
        }
        f.zeros32(2 * 3);
        f.zeros16(2 * 4);
        guard();
        guard(); // scales
        f.zeros32(3);
        f.zeros16(4);
        guard(); // ground
        for (int s = 0; s < 4; ++s) {
            f.f32(1.0f);
            f.zeros32(2);
        }
        guard(); // object states
        guard(); // decal states
        f.w32(0x80000002);
        f.f32(0.5f);
        guard(); // triggers
        for (std::int32_t d = 0; d < 2; ++d) {
            f.i32(3 + d);
            f.i32(0);
            f.i32(d);
            f.f32(d == 0 ? 64.0f : -1.0f);
            f.f32(-1.0f);
            f.f32(-1.0f);
            f.i32(1);
        }
        guard(); // details

        auto meshHead = [&](std::int32_t type, std::uint16_t count, std::uint32_t primType,
                            std::uint16_t lastIndex, float centerX, float vertexZ) {
            f.i32(type);
            guard();
            f.i32(1);
            f.i32(1);
            f.i32(-1);
            f.zeros32(6);
            f.f32(centerX);
            f.zeros32(2);
            f.i32(1);
            f.i32(3); // vertices
            f.zeros32(2);
            f.f32(vertexZ);
            f.zeros32(6);
            f.i32(3); // texture coordinates
            f.zeros32(6);
            f.zeros32(9); // normals
            for (int i = 0; i < 3; ++i) {
                f.w8(0);
            }
            f.i32(1); // primitives
            f.w16(0);
            f.w16(count);
            f.w32(primType);
            f.i32(3); // indices
            f.w16(0);
            f.w16(1);
            f.w16(lastIndex);
            f.i32(0); // secondary indices
            f.i32(3);
            f.w32(0);
            guard();
        };
        meshHead(0, primitiveCount, primitiveType, meshIndex2, meshCenterX, meshVertexZ);
        f.i32(4); // null mesh
        meshHead(1, 3, 0x70000000, 2, 0.0f, 0.0f);
        f.i32(3); // initial vertices and normals
        f.zeros32(18);
        for (int i = 0; i < 3; ++i) {
            f.w8(0);
        }
        f.i32(1); // bind transforms
        f.zeros32(16);
        f.i32(3); // influences: vertices, bones, weights
        f.i32(0);
        f.i32(1);
        f.i32(influenceVertex);
        f.zeros32(3);
        for (int i = 0; i < 3; ++i) {
            f.f32(1.0f);
        }
        f.i32(boneCopy);
        f.i32(boneNode);
        guard();
        f.i32(4); // null mesh
        guard();  // meshes
        for (const char* name : kNames) {
            for (const char* c = name; *c != 0; ++c) {
                f.w8(static_cast<std::uint8_t>(*c));
            }
            f.w8(0);
        }
        guard(); // names
        f.zeros16(extra16);

        Bytes& t = f.tail;
        put32(t, 1);
        for (std::int32_t v : {sequenceName, 0x30, 2}) {
            put32(t, static_cast<std::uint32_t>(v));
        }
        putF(t, duration);
        for (std::int32_t v : {1, firstGroundKey, 1, firstRotationKey, 0, 0, 2, 0, 0, triggerCount}) {
            put32(t, static_cast<std::uint32_t>(v));
        }
        putF(t, 0.0f);
        putSet(t, 1, 1, 0b10); // rotationNodes: Body
        putSet(t, 1, 1, 0b10); // translationNodes: Body
        putSet(t, 0, 0, 0);    // scaleNodes
        putSet(t, 0, 0, 0);    // animatedDecals
        putSet(t, 1, 1, 0b1);  // animatedIflMaterials
        putSet(t, 1, visibilityCopy, 0b1);
        putSet(t, 0, 0, 0);
        putSet(t, 0, 0, 0);
        t.push_back(materialMarker);
        put32(t, 1);
        t.push_back(4);
        t.insert(t.end(), {'w', 'o', 'o', 'd'});
        put32(t, 3);
        put32(t, static_cast<std::uint32_t>(reflectanceMaterial));
        put32(t, 0xFFFFFFFF);
        put32(t, 0xFFFFFFFF);
        putF(t, 1.0f);
        putF(t, 0.0f);
        return f.bytes();
    }
};

// A small sequence file: nodes Root and Bone, one sequence "walk" of two
// keyframes animating Bone's rotation and translation, one ground frame and
// one trigger.
struct TestSequenceFile {
    std::int32_t firstRotationKey = 0;
    std::int32_t firstGroundKey = 0;
    std::int32_t triggerCount = 1;
    std::uint32_t rotationCopy = 1;
    std::uint32_t rotationBits = 0b10;
    std::uint32_t reserved = 0;
    std::uint32_t nameLength = 4; // of the sequence's name "walk"

    Bytes build() const {
        Bytes out;
        put32(out, 24);
        put32(out, 2);
        for (std::string name : {"Root", "Bone"}) {
            put32(out, static_cast<std::uint32_t>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
        }
        put32(out, 0);
        put32(out, reserved);
        put32(out, 2); // rotations
        for (int i = 0; i < 2; ++i) {
            put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 32767);
        }
        put32(out, 2); // translations
        for (int i = 0; i < 6; ++i) {
            putF(out, 0.0f);
        }
        put32(out, 0); // uniform scales
        put32(out, 0); // aligned scales
        put32(out, 0);
        put32(out, 1); // ground
        for (int i = 0; i < 3; ++i) {
            putF(out, 1.0f);
        }
        put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 32767);
        put32(out, 0);
        put32(out, 1); // sequences
        put32(out, nameLength);
        out.insert(out.end(), {'w', 'a', 'l', 'k'});
        for (std::int32_t v : {0x20, 2}) {
            put32(out, static_cast<std::uint32_t>(v));
        }
        putF(out, 1.0f);
        for (std::int32_t v : {1, firstGroundKey, 1, firstRotationKey, 0, 0, 0, 0, 0, triggerCount}) {
            put32(out, static_cast<std::uint32_t>(v));
        }
        putF(out, 0.0f);
        putSet(out, 1, rotationCopy, rotationBits);
        putSet(out, 1, 1, 0b10);
        for (int i = 0; i < 6; ++i) {
            putSet(out, 0, 0, 0);
        }
        put32(out, 1); // triggers
        put32(out, 0x80000001);
        putF(out, 0.5f);
        return out;
    }
};

} // namespace kshinfo_test
