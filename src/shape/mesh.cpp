#include "shape/mesh.h"

#include "shape/shape_stream.h"

#include <cassert>
#include <cstddef>

namespace KSH {

namespace {

int32_t count32(std::size_t n) {
    return static_cast<int32_t>(n);
}

} // namespace

void Mesh::computeBounds() {
    bounds = emptyBox();
    for (const Point& v : vertices) {
        mergePoint(bounds, v);
    }
}

void Mesh::computeCenter() {
    center = boxCenterFromMax(bounds);
}

void Mesh::computeRadius() {
    float largest = 0.0f;
    for (const Point& v : vertices) {
        const float d = length(v - center, 3);
        if (d > largest) {
            largest = d;
        }
    }
    radius = largest;
}

void Mesh::translateVertices(float x, float y, float z) {
    const Point offset = {x, y, z};
    for (Point& v : vertices) {
        v = v + offset;
    }
    computeBounds();
    computeCenter();
    computeRadius();
}

void Mesh::rotateVertices(const Quaternion& q) {
    for (Point& v : vertices) {
        v = rotate(q, v);
    }
    computeBounds();
    computeCenter();
    computeRadius();
}

void Mesh::rotateNormals(const Quaternion& q) {
    for (std::size_t i = 0; i < normals.size(); ++i) {
        Point& n = normals[i];
        if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
            continue;
        }
        n = normalize(rotate(q, n));
        if (i < encodedNormals.size()) {
            encodedNormals[i] = encodeNormal(n);
        }
    }
}

int32_t Mesh::triangleCount() const {
    int32_t total = 0;
    for (const Primitive& p : primitives) {
        const int32_t n = static_cast<int32_t>(p.indexCount);
        if (p.type & Primitive::Strip) {
            total += n >= 2 ? n - 2 : 0;
        } else {
            total += n / 3;
        }
    }
    return total;
}

void Mesh::setMaterial(uint32_t m) {
    for (Primitive& p : primitives) {
        p.type =
            (p.type & ~(Primitive::MaterialMask | Primitive::NoMaterial)) | (m & Primitive::MaterialMask);
    }
}

int32_t Mesh::addBoneNode(int32_t node) {
    for (std::size_t i = 0; i < nodeIndices.size(); ++i) {
        if (nodeIndices[i] == node) {
            return static_cast<int32_t>(i);
        }
    }
    nodeIndices.push_back(node);
    bindTransforms.push_back(identityMatrix());
    return static_cast<int32_t>(nodeIndices.size() - 1);
}

void Mesh::setBindTransform(int32_t slot, const Point& t, const Quaternion& q) {
    assert(slot >= 0 && static_cast<std::size_t>(slot) < bindTransforms.size());
    if (slot < 0 || static_cast<std::size_t>(slot) >= bindTransforms.size()) {
        return;
    }
    bindTransforms[static_cast<std::size_t>(slot)] = inverseTransformMatrix(t, q);
}

void Mesh::write(ShapeStream& stream) const {
    // The type first; a null mesh is exactly this one value, without a guard.
    stream.put32(type);
    if (type == NullType) {
        return;
    }
    stream.putGuard();
    // The frame counts, the mesh it shares data with and its extent; the
    // radius is stored as a whole number, truncated.
    stream.put32(frameCount);
    stream.put32(materialFrameCount);
    stream.put32(parentMesh);
    stream.putPoint(bounds.min);
    stream.putPoint(bounds.max);
    stream.putPoint(center);
    stream.put32(truncateToInt32(radius));
    // The vertices and texture coordinates, each list with its count.
    stream.put32(count32(vertices.size()));
    stream.putPoints(vertices);
    stream.put32(count32(texCoords.size()));
    stream.putPoints(texCoords);
    // The normals and their one-byte encodings, one per vertex: no count of their own.
    stream.putPoints(normals);
    stream.put8(encodedNormals.data(), encodedNormals.size());
    // The draw ranges over the indices: start and length in 16 bits, then the type word.
    stream.put32(count32(primitives.size()));
    for (const Primitive& p : primitives) {
        stream.put16(static_cast<uint16_t>(p.firstIndex));
        stream.put16(static_cast<uint16_t>(p.indexCount));
        stream.put32(p.type);
    }
    // The vertex indices, then the secondary list (always empty in this exporter).
    stream.put32(count32(indices.size()));
    stream.put16(indices.data(), indices.size());
    stream.put32(count32(secondaryIndices.size()));
    stream.put16(secondaryIndices.data(), secondaryIndices.size());
    // Vertices per frame and the billboard and encoded-normal flags.
    stream.put32(verticesPerFrame);
    stream.put32(flags);
    stream.putGuard();
    if (type != SkinType) {
        return;
    }
    // A skin follows with its initial pose: positions, normals and encoded
    // normals again, the engine deforming from them.
    stream.put32(count32(vertices.size()));
    stream.putPoints(vertices);
    stream.putPoints(normals);
    stream.put8(encodedNormals.data(), encodedNormals.size());
    // The inverse bind matrix of each bone slot.
    stream.put32(count32(nodeIndices.size()));
    for (std::size_t i = 0; i < nodeIndices.size(); ++i) {
        stream.putMatrix(bindTransforms[i]);
    }
    // The influences as three columns of the same length: vertex, bone slot, weight.
    stream.put32(count32(vertexIndices.size()));
    stream.put32(vertexIndices.data(), vertexIndices.size());
    stream.put32(boneIndices.data(), vertexIndices.size());
    stream.put32(weights.data(), vertexIndices.size());
    // The shape node of each bone slot.
    stream.put32(count32(nodeIndices.size()));
    stream.put32(nodeIndices.data(), nodeIndices.size());
    stream.putGuard();
}

} // namespace KSH
