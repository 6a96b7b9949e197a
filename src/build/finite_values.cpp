#include "build/finite_values.h"

#include <cmath>
#include <cstddef>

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

// Calls visit(object, world, mesh) for every mesh of every object, `world`
// the object's node world transform; mesh ranges outside the list are skipped.
template <typename Visit> void forEachObjectMesh(const KSH::Shape& shape, Visit visit) {
    for (const KSH::Object& object : shape.objects) {
        const KSH::WorldTransform world = shape.nodeWorldTransform(object.nodeIndex);
        for (std::int32_t k = 0; k < object.meshCount; ++k) {
            const std::int64_t index = static_cast<std::int64_t>(object.firstMesh) + k;
            if (index >= 0 && index < static_cast<std::int64_t>(shape.meshes.size()))
                visit(object, world, shape.meshes[static_cast<std::size_t>(index)]);
        }
    }
}

} // namespace

NonFinite placeObjectGeometry(KSH::Shape& shape) {
    // One walk places every vertex, merges it into its mesh's box and checks
    // it; a second one, for the radii, which need the centre of them all.
    // (Keeping the placed vertices for it would cost more memory, at the
    // export's peak, than placing them again costs time.) The first problem
    // in object, mesh and vertex order is the one named, as a walk that
    // stops there would find it.
    NonFinite problem;
    std::string farthest; // the object reaching farthest from the origin, for a bound that overflows
    float reach = -1.0f;
    bool anyVertex = false;
    KSH::Box bounds = KSH::emptyBox();
    const KSH::Object* named = nullptr;
    std::string where;
    forEachObjectMesh(shape, [&](const KSH::Object& object, const KSH::WorldTransform& world,
                                 const KSH::Mesh& mesh) {
        if (!problem.found() && named != &object) {
            named = &object;
            where = "object " + nameOf(shape, object.nameIndex);
        }
        KSH::Box meshBox = KSH::emptyBox();
        for (const KSH::Point& v : mesh.vertices) {
            const KSH::Point p = KSH::transformPoint(world.translation, world.rotation, v);
            KSH::mergePoint(meshBox, p);
            if (problem.found())
                continue;
            if (!finite(v)) {
                problem = {"a vertex is not finite", where};
            } else if (!finite(p)) {
                problem = {"a vertex placed by its node is not finite", where};
            } else if (const float r = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
                       r > reach) {
                reach = r;
                farthest = where;
            }
        }
        if (!mesh.vertices.empty()) {
            KSH::mergeBox(bounds, meshBox); // null meshes add nothing
            anyVertex = true;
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

    // As Shape::computeBounds, computeCenter, computeRadius and
    // computeCylinderRadius give them: without objects the bounds stay as
    // they were, and objects of null meshes only enclose nothing.
    if (!shape.objects.empty())
        shape.bounds = anyVertex ? bounds : KSH::Box{};
    shape.center = KSH::boxCenter(shape.bounds);
    float radius = 0.0f;
    float cylinderRadius = 0.0f;
    forEachObjectMesh(
        shape, [&](const KSH::Object&, const KSH::WorldTransform& world, const KSH::Mesh& mesh) {
            for (const KSH::Point& v : mesh.vertices) {
                const KSH::Point d = KSH::transformPoint(world.translation, world.rotation, v) - shape.center;
                if (const float r = KSH::length(d, 3); r > radius)
                    radius = r;
                if (const float r = KSH::length(d, 2); r > cylinderRadius)
                    cylinderRadius = r;
            }
        });
    shape.radius = radius;
    shape.cylinderRadius = cylinderRadius;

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
