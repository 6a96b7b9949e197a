/*
 * Converts single values and lists from shape conventions to glTF's, without touching a glTF
 * model. Vectors, rotations and bind matrices all use the one axis turn defined by axes, so a
 * change to it has to be made in rotationOf and inverseBindMatrix as well. The mesh helpers
 * flatten primitives into triangle lists and pick bones per vertex, leaving out entries that point
 * outside the mesh. Names and key times are repaired where glTF could not take them.
 */
#include "gltf/gltf_values.h"

#include "sequence_timing.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kshinfo::gltf {
namespace {

void addTriangle(MeshTriangles& out, std::int64_t material, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                 std::size_t vertices) {
    // Strips often repeat an index to join pieces, and such triangles have no area. The list for a
    // material is created only for a triangle that passes, so an empty map means that nothing is
    // left to draw.
    if (a != b && b != c && a != c && a < vertices && b < vertices && c < vertices) {
        std::vector<std::uint32_t>& list = out.byMaterial[material];
        // Swapping the last two corners reverses the winding; axes is a pure turn and would leave
        // it as it was.
        list.insert(list.end(), {a, c, b});
    }
}

} // namespace

// Negating x while swapping y and z has determinant +1, so nothing is mirrored: (1, 2, 3) becomes
// (-1, 3, 2). Applied twice it gives back the input, which inverseBindMatrix makes use of.
std::array<double, 3> axes(render::Vec3 v) {
    return {-v.x, v.z, v.y};
}

std::array<double, 4> rotationOf(render::Quat q) {
    // The conjugate's vector part turns like any other vector and w stays: (0, 0, 0.6, 0.8)
    // becomes (0, -0.6, 0, 0.8).
    const std::array<double, 3> turned = axes({-q.x, -q.y, -q.z});
    std::array<double, 4> r = {turned[0], turned[1], turned[2], q.w};
    const double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    // glTF wants unit quaternions. A zero, NaN or infinite length cannot be scaled to 1, so it
    // gives no rotation.
    if (!(length > 0) || !std::isfinite(length)) {
        return {0, 0, 0, 1};
    }
    for (double& c : r) {
        c /= length;
    }
    return r;
}

std::string utf8(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how long the character is; 0 stands for a byte that cannot start
        // one.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 0;
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
        }
        // Control characters are replaced too. After a bad byte only that byte is passed over, so
        // an 0xE9 followed by "t" gives "?t" and the letter is kept.
        if (valid && c >= 0x20) {
            out.append(text, i, length);
            i += length;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

MeshTriangles trianglesOf(const Mesh& mesh, std::size_t materials) {
    MeshTriangles out;
    const std::size_t vertices = mesh.vertices.size();
    for (const Primitive& primitive : mesh.primitives) {
        const std::size_t first = primitive.firstIndex;
        const std::size_t count = primitive.indexCount;
        // A primitive that reaches past the index list is dropped whole, which keeps the reads
        // below in range.
        if (first + count > mesh.indices.size()) {
            continue;
        }
        std::int64_t material = -1;
        if (!(primitive.type & kPrimitiveNoMaterial) &&
            (primitive.type & kPrimitiveMaterialMask) < materials) {
            material = primitive.type & kPrimitiveMaterialMask;
        }
        const std::uint16_t* index = mesh.indices.data() + first;
        if (primitive.type & kPrimitiveStrip) {
            // Writing i + 2 < count, not i < count - 2, keeps a count below 2 from wrapping round.
            for (std::size_t i = 0; i + 2 < count; ++i) {
                // Every other triangle of a strip turns the other way round.
                if (i % 2 == 0) {
                    addTriangle(out, material, index[i], index[i + 1], index[i + 2], vertices);
                } else {
                    // Strip 5, 6, 7, 8 passes on (5, 6, 7), then (7, 6, 8). The parity follows i,
                    // so a dropped triangle does not upset the later ones.
                    addTriangle(out, material, index[i + 1], index[i], index[i + 2], vertices);
                }
            }
        } else {
            for (std::size_t i = 0; i + 2 < count; i += 3) {
                addTriangle(out, material, index[i], index[i + 1], index[i + 2], vertices);
            }
        }
    }
    return out;
}

VertexWeights strongestBones(const Mesh& mesh) {
    const std::size_t n = mesh.vertices.size();
    std::vector<std::vector<std::pair<float, std::uint16_t>>> byVertex(n);
    // The three lists are parallel; entries beyond the shortest have no partner and are ignored.
    const std::size_t count =
        std::min({mesh.influenceVertices.size(), mesh.influenceBones.size(), mesh.influenceWeights.size()});
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t vertex = mesh.influenceVertices[k];
        const std::int32_t bone = mesh.influenceBones[k];
        const float weight = mesh.influenceWeights[k];
        // Joints are written as 16-bit numbers, hence the upper limit. Keeping NaN out also gives
        // the sort below a valid order.
        if (vertex >= 0 && static_cast<std::size_t>(vertex) < n && bone >= 0 && bone <= 0xFFFF &&
            std::isfinite(weight) && weight > 0) {
            byVertex[static_cast<std::size_t>(vertex)].emplace_back(weight, static_cast<std::uint16_t>(bone));
        }
    }
    VertexWeights out;
    out.joints.assign(n * kJointsPerVertex, 0);
    out.weights.assign(n * kJointsPerVertex, 0.0f);
    for (std::size_t v = 0; v < n; ++v) {
        auto& list = byVertex[v];
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        list.resize(std::min(list.size(), kJointsPerVertex));
        float total = 0;
        for (const auto& [weight, bone] : list) {
            total += weight;
        }
        if (list.empty() || !(total > 0)) {
            // A vertex without influences follows joint 0 fully, since glTF weights have to add up
            // to 1.
            out.weights[v * kJointsPerVertex] = 1.0f;
            continue;
        }
        for (std::size_t k = 0; k < list.size(); ++k) {
            out.joints[v * kJointsPerVertex + k] = list[k].second;
            // Weights 0.4, 0.2, 0.1, 0.1 and 0.05 lose the last one, total 0.8 and become 0.5,
            // 0.25, 0.125 and 0.125.
            out.weights[v * kJointsPerVertex + k] = list[k].first / total;
        }
    }
    return out;
}

// Computes A * b * A, where A is the turn of axes and its own inverse. `b` is read row by row with
// its translation at 3, 7 and 11.
std::array<float, 16> inverseBindMatrix(const Matrix& b) {
    // A as rows: x' = -x, y' = z, z' = y.
    constexpr int kRow[3] = {0, 2, 1};
    constexpr float kSign[3] = {-1, 1, 1};
    float m[4][4] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            m[i][j] = kSign[i] * kSign[j] * b[static_cast<std::size_t>(kRow[i] * 4 + kRow[j])];
        }
        m[i][3] = kSign[i] * b[static_cast<std::size_t>(kRow[i] * 4 + 3)];
    }
    m[3][3] = 1;
    std::array<float, 16> columns{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // glTF stores matrices by column, so the translation ends up at 12, 13 and 14.
            columns[static_cast<std::size_t>(column * 4 + row)] = m[row][column];
        }
    }
    return columns;
}

std::vector<float> playTimes(const Sequence& s) {
    std::vector<float> times = keyTimes(s);
    for (std::size_t k = 1; k < times.size(); ++k) {
        // glTF needs strictly rising times. One bad step renumbers all keys: 0, 0.5, 0.5 becomes
        // 0, 1, 2.
        if (!(times[k] > times[k - 1]) || !std::isfinite(times[k])) {
            for (std::size_t j = 0; j < times.size(); ++j) {
                times[j] = static_cast<float>(j);
            }
            break;
        }
    }
    // A single key never enters the loop above, so its time is checked here.
    if (!times.empty() && !std::isfinite(times[0])) {
        times[0] = 0;
    }
    return times;
}

} // namespace kshinfo::gltf
