// One normal per exported vertex. Corners that share a UV vertex but carry
// different normals (the edges of a flat-shaded box) cannot share a vertex:
// the engine shades a vertex with one normal, so each different normal of a
// UV vertex becomes a vertex of its own.
#pragma once

#include "shape/math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class VertexNormals {
public:
    explicit VertexNormals(std::size_t uvVertices);

    // The variant of `uv` that carries `normal`: an earlier one when its
    // normal and encoded normal are the same (within rounding), else a new one.
    int variantOf(int uv, const KSH::Point& normal);

    // Vertex numbering, once every corner is in: the variants of each UV
    // vertex in a row, in UV vertex order and the order they were first met.
    // A UV vertex that no corner uses keeps one vertex without a normal.
    void number();
    int variantCount(int uv) const;
    int vertexOf(int uv, int variant) const;
    // The normal of a variant; zero for the one vertex of an unused UV vertex.
    KSH::Point normal(int uv, int variant) const;
    std::uint8_t encodedNormal(int uv, int variant) const;
    std::size_t vertexCount() const { return m_VertexCount; }

private:
    struct Variant {
        KSH::Point normal;
        std::uint8_t encoded = 0;
        int next = -1; // the UV vertex's next variant
    };
    const Variant* find(int uv, int variant) const;

    std::vector<int> m_First;       // per UV vertex: its first variant, -1 for none
    std::vector<int> m_FirstVertex; // per UV vertex, after number()
    std::vector<Variant> m_Variants;
    std::size_t m_VertexCount = 0;
};
