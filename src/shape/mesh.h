// Mesh record: one mesh of a shape and its serialisation.
#pragma once

#include "shape/math.h"
#include "shape/normal_table.h"

#include <cstdint>
#include <vector>

namespace KSH {

class ShapeStream;

struct Primitive {
    // Type word bits.
    static constexpr uint32_t MaterialMask = 0x0FFFFFFFu; // material index into the shape's materials
    static constexpr uint32_t NoMaterial = 0x10000000u;   // index bits meaningless
    static constexpr uint32_t Indexed = 0x20000000u;      // set on every primitive this system creates
    static constexpr uint32_t Strip = 0x40000000u;        // clear: independent triangles
    static constexpr uint32_t Limit16 = 0xFFFFu;          // largest start and count the file holds

    // Written as unsigned 16-bit values. Held wider in memory so that a range
    // beyond 16 bits is seen (and refused) by the writer instead of silently
    // wrapping on assignment.
    uint32_t firstIndex = 0; // first position in indices
    uint32_t indexCount = 0; // how many indices
    uint32_t type = 0;
};

struct Mesh {
    // Mesh types.
    static constexpr int32_t StandardType = 0;
    static constexpr int32_t SkinType = 1;
    static constexpr int32_t NullType = 4;

    // Mesh flag bits.
    static constexpr uint32_t BillboardFlag = 0x80000000u;
    static constexpr uint32_t BillboardZFlags = 0xA0000000u;
    static constexpr uint32_t EncodedNormalsFlag = 0x10000000u;

    std::vector<Point> vertices;            // verticesPerFrame per frame
    std::vector<Point2D> texCoords;         // one per vertex
    std::vector<Point> normals;             // one unit normal per vertex
    std::vector<uint8_t> encodedNormals;    // one per vertex: index into kNormalTable
    std::vector<Primitive> primitives;      // draw ranges over indices
    std::vector<uint16_t> indices;          // vertex indices
    std::vector<uint16_t> secondaryIndices; // written unchanged; empty in this system
    std::vector<int32_t> vertexIndices;     // skin: the vertex of each influence
    std::vector<int32_t> boneIndices;       // skin: the bone slot of each influence
    std::vector<float> weights;             // skin: the weight of each influence
    std::vector<int32_t> nodeIndices;       // skin: the shape node of each bone slot
    std::vector<Matrix> bindTransforms;     // skin: one per bone slot
    int32_t type = StandardType;
    int32_t frameCount = 1;
    int32_t materialFrameCount = 1;
    int32_t parentMesh = -1;
    Box bounds;   // all 0 at creation
    Point center; // 0
    float radius = 0.0f;
    int32_t verticesPerFrame = 0;
    uint32_t flags = 0;

    explicit Mesh(int32_t meshType = StandardType) : type(meshType) {}

    // bounds = the empty box merged with every vertex.
    void computeBounds();
    // center = max + (min - max) * 0.5 per axis.
    void computeCenter();
    // radius = largest 3D distance of a vertex from center (0 without vertices).
    void computeRadius();
    // Adds the offset to every vertex, then computeBounds, computeCenter, computeRadius.
    void translateVertices(float x, float y, float z);
    // Every vertex v becomes rotate(q, v); then bounds, centre and radius. Normals unchanged.
    void rotateVertices(const Quaternion& q);
    // Every normal n that is not zero becomes rotate(q, n), kept unit length,
    // and its encoded normal follows; a zero normal (no face uses the vertex)
    // stays as it is. Call with the rotation given to rotateVertices so that
    // the normals stay in the vertices' space.
    void rotateNormals(const Quaternion& q);
    // Sum over primitives: indexCount - 2 for strips (0 below 2 indices),
    // indexCount / 3 for triangle lists.
    int32_t triangleCount() const;
    // On every primitive: low 28 bits of type = low 28 bits of m, NoMaterial cleared.
    void setMaterial(uint32_t m);
    // See KSH::encodeNormal (normal_table.h).
    static uint8_t encodeNormal(const Point& n) { return KSH::encodeNormal(n); }
    // Slot of node in nodeIndices; appended (with an identity bind transform) when absent.
    int32_t addBoneNode(int32_t node);
    // bindTransforms[slot] = inverse of the bone's world transform (t, q):
    // toMatrix(q) with translation rotate(inverse(q), -t). slot must be a valid slot.
    void setBindTransform(int32_t slot, const Point& t, const Quaternion& q);
    // Serialisation into the three areas. Trusts the invariants;
    // writeShape checks them (checkMesh in shape_writer.h) before calling it.
    void write(ShapeStream& stream) const;
};

} // namespace KSH
