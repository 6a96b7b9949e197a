#include "shape/shape.h"

#include <cstddef>

namespace KSH {

namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// Calls visit(point) for every vertex of every mesh of every object, moved by
// the object's node world transform. Mesh ranges outside the list are skipped.
template <typename Visit> void forEachObjectVertex(const Shape& shape, Visit visit) {
    for (const Object& object : shape.objects) {
        const WorldTransform world = shape.nodeWorldTransform(object.nodeIndex);
        for (int32_t k = 0; k < object.meshCount; ++k) {
            const int64_t meshIndex = static_cast<int64_t>(object.firstMesh) + k;
            if (meshIndex < 0 || meshIndex >= static_cast<int64_t>(shape.meshes.size())) {
                continue;
            }
            for (const Point& v : shape.meshes[static_cast<std::size_t>(meshIndex)].vertices) {
                visit(transformPoint(world.translation, world.rotation, v));
            }
        }
    }
}

// The largest distance of an object vertex from the shape's center over the
// first `axes` axes: 3 for the bounding sphere, 2 for the upright cylinder.
float farthestFromCenter(const Shape& shape, int axes) {
    float largest = 0.0f;
    forEachObjectVertex(shape, [&](const Point& p) {
        const float d = length(p - shape.center, axes);
        if (d > largest) {
            largest = d;
        }
    });
    return largest;
}

} // namespace

int32_t Shape::addName(const std::string& text) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (equalIgnoringAsciiCase(names[i], text)) {
            return static_cast<int32_t>(i);
        }
    }
    names.push_back(text);
    return static_cast<int32_t>(names.size() - 1);
}

WorldTransform Shape::nodeWorldTransform(int32_t nodeIndex) const {
    WorldTransform world; // T = (0, 0, 0), Q = identity
    const auto valid = [this](int32_t index) {
        return index >= 0 && static_cast<std::size_t>(index) < nodes.size();
    };
    if (!valid(nodeIndex)) {
        return world;
    }
    // The chain, node first and root last; at most one entry per node.
    std::vector<int32_t> chain;
    for (int32_t current = nodeIndex; valid(current) && chain.size() < nodes.size();
         current = nodes[static_cast<std::size_t>(current)].parentIndex) {
        chain.push_back(current);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::size_t n = static_cast<std::size_t>(*it);
        const Point t = n < restTranslations.size() ? restTranslations[n] : Point{};
        const Quaternion r = n < restRotations.size() ? restRotations[n] : kIdentityQuaternion;
        world.translation = world.translation + rotate(world.rotation, t);
        world.rotation = multiply(r, world.rotation);
    }
    return world;
}

int32_t Shape::computeBounds() {
    if (objects.empty()) {
        return 0;
    }
    bounds = emptyBox();
    bool anyVertex = false;
    for (const Object& object : objects) {
        const WorldTransform world = nodeWorldTransform(object.nodeIndex);
        for (int32_t k = 0; k < object.meshCount; ++k) {
            const int64_t meshIndex = static_cast<int64_t>(object.firstMesh) + k;
            if (meshIndex < 0 || meshIndex >= static_cast<int64_t>(meshes.size())) {
                continue;
            }
            const Mesh& mesh = meshes[static_cast<std::size_t>(meshIndex)];
            if (mesh.vertices.empty()) {
                continue; // null meshes add nothing
            }
            Box meshBox = emptyBox();
            for (const Point& v : mesh.vertices) {
                mergePoint(meshBox, transformPoint(world.translation, world.rotation, v));
            }
            mergeBox(bounds, meshBox);
            anyVertex = true;
        }
    }
    // Objects of null meshes only enclose nothing: an empty box would give
    // a centre and radius of no use, so they get the bounds of no object.
    if (!anyVertex) {
        bounds = Box{};
    }
    return static_cast<int32_t>(objects.size());
}

void Shape::computeCenter() {
    center = boxCenter(bounds);
}

void Shape::computeRadius() {
    radius = farthestFromCenter(*this, 3);
}

void Shape::computeCylinderRadius() {
    cylinderRadius = farthestFromCenter(*this, 2);
}

void Shape::setSmallestSize(int32_t pixels) {
    if (pixels < 1) {
        pixels = 1;
    }
    smallestSize = static_cast<float>(pixels);
    smallestDetailLevel = static_cast<int32_t>(details.size());
    for (std::size_t i = 0; i < details.size(); ++i) {
        if (details[i].size < smallestSize) {
            smallestDetailLevel = static_cast<int32_t>(i);
            break;
        }
    }
}

} // namespace KSH
