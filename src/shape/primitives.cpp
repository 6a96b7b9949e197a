#include "shape/primitives.h"

#include "numeric/trig.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

namespace KSH {

namespace {

// In single precision, from the functions that round the same everywhere.
float sine(float a) {
    return static_cast<float>(numeric::sin(static_cast<double>(a)));
}

float cosine(float a) {
    return static_cast<float>(numeric::cos(static_cast<double>(a)));
}

constexpr uint32_t kCollisionPrimitiveType = Primitive::Indexed | Primitive::Strip | Primitive::NoMaterial;

void clearGeometry(Mesh& mesh) {
    mesh.vertices.clear();
    mesh.texCoords.clear();
    mesh.normals.clear();
    mesh.encodedNormals.clear();
    mesh.primitives.clear();
    mesh.indices.clear();
}

void addPrimitive(Mesh& mesh, std::initializer_list<uint16_t> indices) {
    Primitive p;
    p.firstIndex = static_cast<uint32_t>(mesh.indices.size());
    p.indexCount = static_cast<uint32_t>(indices.size());
    p.type = kCollisionPrimitiveType;
    mesh.indices.insert(mesh.indices.end(), indices);
    mesh.primitives.push_back(p);
}

} // namespace

BoxMesh::BoxMesh(const Box& box) {
    bounds = box;
    BoxMesh::generate();
}

void BoxMesh::generate() {
    clearGeometry(*this);
    const Point& a = bounds.min;
    const Point& b = bounds.max;
    // The eight corners, x varying fastest, then y, then z.
    vertices = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {b.x, b.y, a.z},
                {a.x, a.y, b.z}, {b.x, a.y, b.z}, {a.x, b.y, b.z}, {b.x, b.y, b.z}};
    // A collision box is never textured.
    texCoords.assign(8, Point2D{0.0f, 0.0f});
    // Three strips: around the four sides, the top, the bottom.
    addPrimitive(*this, {0, 4, 1, 5, 3, 7, 2, 6, 0, 4});
    addPrimitive(*this, {6, 7, 4, 5});
    addPrimitive(*this, {0, 1, 2, 3});
    // Each corner's normal points away from the centre.
    const Point c = boxCenter(bounds);
    for (const Point& v : vertices) {
        const Point n = normalize(v - c);
        normals.push_back(n);
        encodedNormals.push_back(encodeNormal(n));
    }
    // One frame; bounds stays the given box.
    frameCount = 1;
    verticesPerFrame = static_cast<int32_t>(vertices.size());
    parentMesh = -1;
    computeCenter();
    computeRadius();
}

CylinderMesh::CylinderMesh(const Box& box, float radius_, float complexity_) : complexity(complexity_) {
    bounds = box;
    center = boxCenter(box);
    radius = radius_;
    CylinderMesh::generate();
}

int CylinderMesh::segmentCount(float complexity) {
    const float f = complexity * 64.0f;
    int n = 4; // below 4 (and NaN) is raised to 4
    if (f >= 64.0f) {
        n = 64;
    } else if (f >= 4.0f) {
        n = static_cast<int>(f);
    }
    return n & ~1;
}

void CylinderMesh::generate() {
    clearGeometry(*this);
    const Point c = center; // the construction-time centre, also for the normals
    const float z0 = bounds.min.z;
    const float z1 = bounds.max.z;
    const float r = radius;
    const int n = segmentCount(complexity);

    const auto addVertex = [this, &c](const Point& p) {
        vertices.push_back(p);
        texCoords.push_back({static_cast<float>(static_cast<double>(p.x) + static_cast<double>(p.z)),
                             static_cast<float>(static_cast<double>(p.y) + static_cast<double>(p.z))});
        const Point normal = normalize(p - c);
        normals.push_back(normal);
        encodedNormals.push_back(encodeNormal(normal));
    };

    // The ring angles: 2 pi as a single-precision constant, divided in double
    // precision, the angle accumulating in single precision. Each rounding
    // shows in the vertex bits the file holds, so none may be skipped.
    const double step = static_cast<double>(6.2831855f) / static_cast<double>(n);
    std::vector<float> angles(static_cast<std::size_t>(n));
    float theta = 0.0f;
    for (int k = 0; k < n; ++k) {
        angles[static_cast<std::size_t>(k)] = theta;
        theta = static_cast<float>(static_cast<double>(theta) + step);
    }
    // Bottom centre, bottom ring, top centre, top ring.
    addVertex({c.x, c.y, z0});
    for (int k = 0; k < n; ++k) {
        const float a = angles[static_cast<std::size_t>(k)];
        addVertex({c.x + r * cosine(a), c.y + r * sine(a), z0});
    }
    const int top = n + 1;
    addVertex({c.x, c.y, z1});
    for (int k = 0; k < n; ++k) {
        const float a = angles[static_cast<std::size_t>(k)];
        addVertex({c.x + r * cosine(a), c.y + r * sine(a), z1});
    }
    const auto u16 = [](int v) { return static_cast<uint16_t>(v); };
    // The bottom cap, a triangle per segment.
    for (int k = 1; k <= n; ++k) {
        const int next = k == n ? 1 : k + 1;
        addPrimitive(*this, {u16(0), u16(k), u16(next)});
    }
    // The top cap, wound the other way so that it faces up.
    for (int k = 1; k <= n; ++k) {
        const int next = k == n ? 1 : k + 1;
        addPrimitive(*this, {u16(top), u16(top + next), u16(top + k)});
    }
    // A quad strip per side, then the side closing the ring.
    for (int k = 1; k <= n - 1; ++k) {
        addPrimitive(*this, {u16(k), u16(top + k), u16(k + 1), u16(top + k + 1)});
    }
    addPrimitive(*this, {u16(n), u16(top + n), u16(1), u16(top + 1)});
    // One frame; the extent comes from the vertices.
    frameCount = 1;
    verticesPerFrame = static_cast<int32_t>(vertices.size());
    parentMesh = -1;
    computeBounds();
    computeCenter();
    computeRadius();
}

} // namespace KSH
