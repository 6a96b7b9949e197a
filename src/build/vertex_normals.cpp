/*
 * Keeps a linked list of distinct normals for each UV vertex, threaded by index through the one
 * m_Variants array, with -1 as the end. variantOf() grows the lists; number() then turns them into
 * consecutive vertex numbers for vertexOf() and vertexCount(). A variant added after number() is
 * not covered until it runs again.
 */
#include "build/vertex_normals.h"

#include "shape/normal_table.h"

#include <cmath>

namespace {

// Rounding apart: two smoothed normals of one point summed in another order
// differ in the last bits only, and they must not split a smooth surface.
constexpr float kSameNormal = 1e-4f;

// A NaN component fails the comparison, so such a normal matches nothing, not even itself.
bool same(const KSH::Point& a, const KSH::Point& b) {
    return std::abs(a.x - b.x) <= kSameNormal && std::abs(a.y - b.y) <= kSameNormal &&
           std::abs(a.z - b.z) <= kSameNormal;
}

} // namespace

VertexNormals::VertexNormals(std::size_t uvVertices) : m_First(uvVertices, -1) {}

int VertexNormals::variantOf(int uv, const KSH::Point& normal) {
    const std::uint8_t encoded = KSH::encodeNormal(normal);
    int variant = 0;
    // Points at the index to follow, first the list head and then a `next` field, so an empty list
    // and a full one are extended by the same write.
    int* link = &m_First[static_cast<std::size_t>(uv)];
    while (*link >= 0) {
        const Variant& known = m_Variants[static_cast<std::size_t>(*link)];
        if (known.encoded == encoded && same(known.normal, normal))
            return variant;
        link = &m_Variants[static_cast<std::size_t>(*link)].next;
        ++variant;
    }
    *link = static_cast<int>(m_Variants.size());
    // Must follow the write through `link`: growing the array may move the element it points into.
    m_Variants.push_back(Variant{normal, encoded, -1});
    return variant;
}

void VertexNormals::number() {
    m_FirstVertex.resize(m_First.size());
    std::size_t vertex = 0;
    for (std::size_t uv = 0; uv < m_First.size(); ++uv) {
        // With 2, 0 and 3 variants the first vertices are 0, 2 and 3 and the total is 6, since the
        // unused UV vertex still takes one.
        m_FirstVertex[uv] = static_cast<int>(vertex);
        vertex += static_cast<std::size_t>(variantCount(static_cast<int>(uv)));
    }
    m_VertexCount = vertex;
}

int VertexNormals::variantCount(int uv) const {
    int count = 0;
    for (int at = m_First[static_cast<std::size_t>(uv)]; at >= 0;
         at = m_Variants[static_cast<std::size_t>(at)].next)
        ++count;
    return count == 0 ? 1 : count;
}

// Not range-checked: a variant at or above variantCount(uv) gives a number outside this UV
// vertex's run.
int VertexNormals::vertexOf(int uv, int variant) const {
    return m_FirstVertex[static_cast<std::size_t>(uv)] + variant;
}

const VertexNormals::Variant* VertexNormals::find(int uv, int variant) const {
    int at = m_First[static_cast<std::size_t>(uv)];
    for (; at >= 0 && variant > 0; --variant)
        at = m_Variants[static_cast<std::size_t>(at)].next;
    return at >= 0 ? &m_Variants[static_cast<std::size_t>(at)] : nullptr;
}

KSH::Point VertexNormals::normal(int uv, int variant) const {
    const Variant* v = find(uv, variant);
    return v ? v->normal : KSH::Point{};
}

std::uint8_t VertexNormals::encodedNormal(int uv, int variant) const {
    const Variant* v = find(uv, variant);
    return v ? v->encoded : 0;
}
