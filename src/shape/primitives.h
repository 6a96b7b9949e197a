// Collision primitives: generated box and z-axis cylinder meshes.
#pragma once

#include "shape/math.h"
#include "shape/mesh.h"

namespace KSH {

// A mesh generated from parameters. Copy it into Shape::meshes as a Mesh.
class BrushMesh : public Mesh {
public:
    BrushMesh() : Mesh(StandardType) {}
    BrushMesh(const BrushMesh&) = default;
    BrushMesh& operator=(const BrushMesh&) = default;
    virtual ~BrushMesh() = default;

    // Fills the mesh from the primitive's parameters (discarding earlier contents).
    virtual void generate() = 0;
};

// Eight corners, 18 indices in three strips (sides, top, bottom), no material.
class BoxMesh : public BrushMesh {
public:
    explicit BoxMesh(const Box& box);
    void generate() override;
};

// A z-axis cylinder inside a box: 2n + 2 vertices, 3n primitives, 10n indices
// with n = segmentCount(complexity).
class CylinderMesh : public BrushMesh {
public:
    CylinderMesh(const Box& box, float radius, float complexity);
    void generate() override;

    // complexity * 64 truncated, clamped to 4 .. 64, rounded down to even.
    static int segmentCount(float complexity);

    float complexity = 0.0f;
};

} // namespace KSH
