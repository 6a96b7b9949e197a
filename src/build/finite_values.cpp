#include "build/finite_values.h"

#include "base/parallel.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

bool finite(float v) {
    return std::isfinite(v);
}
bool finite(const KSH::Point& p) {
    return finite(p.x) && finite(p.y) && finite(p.z);
}
bool finite(const KSH::Quaternion& q) {
    return finite(q.x) && finite(q.y) && finite(q.z) && finite(q.w);
}
bool finite(const KSH::Box& b) {
    return finite(b.min) && finite(b.max);
}

std::string nameOf(const KSH::Shape& shape, std::int32_t nameIndex) {
    if (nameIndex < 0 || static_cast<std::size_t>(nameIndex) >= shape.names.size())
        return "(unnamed)";
    return shape.names[static_cast<std::size_t>(nameIndex)];
}

std::string nodeName(const KSH::Shape& shape, std::size_t node) {
    return node < shape.nodes.size() ? "node " + nameOf(shape, shape.nodes[node].nameIndex) : "a node";
}

// The first key at or after `first` of `count` in `keys` that is not finite,
// or -1.
template <typename Key>
std::ptrdiff_t firstNonFinite(const std::vector<Key>& keys, std::size_t first, std::size_t count) {
    for (std::size_t k = first; k < first + count && k < keys.size(); ++k)
        if (!finite(keys[k]))
            return static_cast<std::ptrdiff_t>(k - first);
    return -1;
}

// Keys of the nodes in `members`, keyframeCount each in node order.
template <typename Key>
NonFinite checkNodeKeys(const KSH::Shape& shape, const KSH::Sequence& sequence,
                        const KSH::IntegerSet& members, const std::vector<Key>& keys, std::int32_t firstKey,
                        const char* what) {
    if (firstKey < 0 || sequence.keyframeCount <= 0)
        return {};
    const auto frames = static_cast<std::size_t>(sequence.keyframeCount);
    std::size_t first = static_cast<std::size_t>(firstKey);
    for (std::size_t node = 0; node < members.size(); ++node) {
        if (!members[node])
            continue;
        if (std::ptrdiff_t k = firstNonFinite(keys, first, frames); k >= 0)
            return {std::string(what) + " at frame " + std::to_string(k) + " is not finite",
                    nodeName(shape, node) + " in sequence " + nameOf(shape, sequence.nameIndex)};
        first += frames;
    }
    return {};
}

template <typename Key>
NonFinite checkAll(const KSH::Shape& shape, const std::vector<Key>& keys, const char* what) {
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (finite(keys[k]))
            continue;
        // The sequence whose keys begin last at or before this one.
        std::string where = "a sequence";
        for (const KSH::Sequence& sequence : shape.sequences)
            if (sequence.firstScaleKey >= 0 && static_cast<std::size_t>(sequence.firstScaleKey) <= k)
                where = "sequence " + nameOf(shape, sequence.nameIndex);
        return {std::string(what) + " is not finite", where};
    }
    return {};
}

} // namespace

NonFinite checkNodeTransforms(const KSH::Shape& shape) {
    for (std::size_t i = 0; i < shape.nodes.size(); ++i) {
        if (i < shape.restTranslations.size() && !finite(shape.restTranslations[i]))
            return {"its rest position is not finite", nodeName(shape, i)};
        if (i < shape.restRotations.size() && !finite(shape.restRotations[i]))
            return {"its rest rotation is not finite", nodeName(shape, i)};
    }
    return {};
}

namespace {

// Calls visit(world, mesh) for every mesh of `object`, `world` its node's
// world transform; mesh ranges outside the list are skipped.
template <typename Visit> void forEachMesh(const KSH::Shape& shape, const KSH::Object& object, Visit visit) {
    const KSH::WorldTransform world = shape.nodeWorldTransform(object.nodeIndex);
    for (std::int32_t k = 0; k < object.meshCount; ++k) {
        const std::int64_t index = static_cast<std::int64_t>(object.firstMesh) + k;
        if (index >= 0 && index < static_cast<std::int64_t>(shape.meshes.size()))
            visit(world, shape.meshes[static_cast<std::size_t>(index)]);
    }
}

// What the first walk finds in one object.
struct ObjectBounds {
    KSH::Box bounds = KSH::emptyBox(); // of its meshes with vertices
    bool anyVertex = false;
    NonFinite problem;   // its first
    float reach = -1.0f; // farthest from the origin any placed vertex is, up to a problem
};

ObjectBounds walkObject(const KSH::Shape& shape, const KSH::Object& object) {
    ObjectBounds found;
    const std::string where = "object " + nameOf(shape, object.nameIndex);
    NonFinite& problem = found.problem;
    forEachMesh(shape, object, [&](const KSH::WorldTransform& world, const KSH::Mesh& mesh) {
        KSH::Box meshBox = KSH::emptyBox();
        for (const KSH::Point& v : mesh.vertices) {
            const KSH::Point p = KSH::transformPoint(world.translation, world.rotation, v);
            KSH::mergePoint(meshBox, p);
            if (problem.found())
                continue;
            if (!finite(v))
                problem = {"a vertex is not finite", where};
            else if (!finite(p))
                problem = {"a vertex placed by its node is not finite", where};
            else
                found.reach = std::fmax(found.reach,
                                        std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
        }
        if (!mesh.vertices.empty()) {
            KSH::mergeBox(found.bounds, meshBox); // null meshes add nothing
            found.anyVertex = true;
        }
        if (problem.found())
            return;
        for (const KSH::Point& n : mesh.normals)
            if (!finite(n)) {
                problem = {"a normal is not finite", where};
                return;
            }
        if (!finite(mesh.bounds) || !finite(mesh.center) || !finite(mesh.radius))
            problem = {"its mesh bounds or radius overflow", where};
    });
    return found;
}

} // namespace

NonFinite placeObjectGeometry(KSH::Shape& shape) {
    // Two walks over each object, the objects spread over the pool: one
    // places every vertex, merges it into its mesh's box and checks it, one
    // takes both radii, which need the centre of every vertex. (Keeping the
    // placed vertices for the second would cost more memory, at the
    // export's peak, than placing them again costs time.) The objects'
    // findings are joined in object order: boxes and maxima merge to the
    // same values in any grouping (the comparisons are strict, so the first
    // of equal values stays and a NaN never enters), and the first problem
    // and the first object of the greatest reach are those of one walk.
    const std::vector<KSH::Object>& objects = shape.objects;
    std::vector<ObjectBounds> found(objects.size());
    base::forEachIndex(objects.size(), [&](std::size_t i) { found[i] = walkObject(shape, objects[i]); });

    NonFinite problem;
    std::string farthest; // the object reaching farthest from the origin, for a bound that overflows
    float reach = -1.0f;
    bool anyVertex = false;
    KSH::Box bounds = KSH::emptyBox();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        KSH::mergeBox(bounds, found[i].bounds);
        anyVertex = anyVertex || found[i].anyVertex;
        if (problem.found())
            continue;
        problem = found[i].problem;
        if (found[i].reach > reach) {
            reach = found[i].reach;
            farthest = "object " + nameOf(shape, objects[i].nameIndex);
        }
    }

    // As Shape::computeBounds, computeCenter, computeRadius and
    // computeCylinderRadius give them: without objects the bounds stay as
    // they were, and objects of null meshes only enclose nothing.
    if (!objects.empty())
        shape.bounds = anyVertex ? bounds : KSH::Box{};
    shape.center = KSH::boxCenter(shape.bounds);
    std::vector<std::array<float, 2>> radii(objects.size(), {0.0f, 0.0f});
    base::forEachIndex(objects.size(), [&](std::size_t i) {
        forEachMesh(shape, objects[i], [&](const KSH::WorldTransform& world, const KSH::Mesh& mesh) {
            for (const KSH::Point& v : mesh.vertices) {
                const KSH::Point d = KSH::transformPoint(world.translation, world.rotation, v) - shape.center;
                if (const float r = KSH::length(d, 3); r > radii[i][0])
                    radii[i][0] = r;
                if (const float r = KSH::length(d, 2); r > radii[i][1])
                    radii[i][1] = r;
            }
        });
    });
    shape.radius = 0.0f;
    shape.cylinderRadius = 0.0f;
    for (const std::array<float, 2>& r : radii) {
        shape.radius = std::fmax(shape.radius, r[0]);
        shape.cylinderRadius = std::fmax(shape.cylinderRadius, r[1]);
    }

    if (problem.found())
        return problem;
    if (!finite(shape.bounds) || !finite(shape.center) || !finite(shape.radius) ||
        !finite(shape.cylinderRadius))
        return {"the shape's bounds, centre or radius overflow", farthest.empty() ? "the shape" : farthest};
    return {};
}

NonFinite checkSequenceKeys(const KSH::Shape& shape) {
    for (const KSH::Sequence& sequence : shape.sequences) {
        if (!finite(sequence.duration))
            return {"its duration is not finite", "sequence " + nameOf(shape, sequence.nameIndex)};
        if (NonFinite f = checkNodeKeys(shape, sequence, sequence.rotationNodes, shape.nodeRotations,
                                        sequence.firstRotationKey, "a rotation key");
            f.found())
            return f;
        if (NonFinite f = checkNodeKeys(shape, sequence, sequence.translationNodes, shape.nodeTranslations,
                                        sequence.firstTranslationKey, "a translation key");
            f.found())
            return f;
        if (sequence.groundKeyCount > 0 && sequence.firstGroundKey >= 0) {
            const auto first = static_cast<std::size_t>(sequence.firstGroundKey);
            const auto count = static_cast<std::size_t>(sequence.groundKeyCount);
            if (firstNonFinite(shape.groundTranslations, first, count) >= 0 ||
                firstNonFinite(shape.groundRotations, first, count) >= 0)
                return {"a ground key is not finite", "sequence " + nameOf(shape, sequence.nameIndex)};
        }
    }
    if (NonFinite f = checkAll(shape, shape.nodeUniformScales, "a scale key"); f.found())
        return f;
    if (NonFinite f = checkAll(shape, shape.nodeAlignedScales, "a scale key"); f.found())
        return f;
    if (NonFinite f = checkAll(shape, shape.nodeOrientedScaleFactors, "a scale key"); f.found())
        return f;
    return checkAll(shape, shape.nodeOrientedScaleRotations, "a scale key");
}
