// The binary buffer of a glTF model and the accessors that read it: each
// list of values gets a buffer view of its own, aligned to four bytes.
#pragma once

#include <tiny_gltf.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kshinfo::gltf {

// A buffer view that no vertex attribute or index list reads (animation
// keys, inverse bind matrices): the library leaves a target of 0 out.
inline constexpr int kNoTarget = 0;

class Accessors {
public:
    // The model gets its one buffer.
    explicit Accessors(tinygltf::Model& model) : m_Model(model) { m_Model.buffers.emplace_back(); }

    // `count` elements of `type` from `values`; with `bounds`, the minimum
    // and maximum of each component, which positions and key times need.
    template <typename T>
    int add(const std::vector<T>& values, int componentType, int type, int target, std::size_t count,
            bool bounds) {
        std::vector<unsigned char>& data = m_Model.buffers[0].data;
        data.resize((data.size() + 3) / 4 * 4, 0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = data.size();
        view.byteLength = values.size() * sizeof(T);
        view.target = target;
        const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
        data.insert(data.end(), bytes, bytes + view.byteLength);
        m_Model.bufferViews.push_back(view);

        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(m_Model.bufferViews.size()) - 1;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        if (bounds && count > 0) {
            const std::size_t width = values.size() / count;
            a.minValues.assign(width, 0);
            a.maxValues.assign(width, 0);
            for (std::size_t c = 0; c < width; ++c) {
                a.minValues[c] = a.maxValues[c] = static_cast<double>(values[c]);
            }
            for (std::size_t i = 0; i < count; ++i) {
                for (std::size_t c = 0; c < width; ++c) {
                    const auto v = static_cast<double>(values[i * width + c]);
                    a.minValues[c] = std::min(a.minValues[c], v);
                    a.maxValues[c] = std::max(a.maxValues[c], v);
                }
            }
        }
        m_Model.accessors.push_back(a);
        return static_cast<int>(m_Model.accessors.size()) - 1;
    }

    // Floats of `type` (scalar, VEC2 to VEC4 or MAT4).
    int floats(const std::vector<float>& values, int type, int target, bool bounds) {
        const std::size_t width = type == TINYGLTF_TYPE_SCALAR ? 1
                                  : type == TINYGLTF_TYPE_VEC2 ? 2
                                  : type == TINYGLTF_TYPE_VEC3 ? 3
                                  : type == TINYGLTF_TYPE_VEC4 ? 4
                                                               : 16;
        return add(values, TINYGLTF_COMPONENT_TYPE_FLOAT, type, target, values.size() / width, bounds);
    }

private:
    tinygltf::Model& m_Model;
};

} // namespace kshinfo::gltf
