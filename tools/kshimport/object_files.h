// The shape's meshes as object files: one layer of points and triangles
// with the UV map, the normals the host's faces would not give, the skin
// weights as weight maps named after their bones, and a surface per
// material with its images and the exporter's material attributes.
#pragma once

#include "file_info.h"
#include "headless/lwo2/lwo2_model.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kshimport {

class ObjectFileMaker {
public:
    // `names` are the shape's names as the scene holds them; `boneNodes`
    // tells for each node whether it became a bone. Notes go to `notes`.
    ObjectFileMaker(const kshinfo::ShapeFileInfo& shape, const std::vector<std::string>& names,
                    std::vector<bool> boneNodes, std::vector<std::string>& notes);

    // Without `materials` the triangles take the surface of the first
    // surface material, so that they add no material of their own.
    headless::lwo2::Object objectFile(const kshinfo::Mesh& mesh, bool materials);

    // Surfaces for the materials that no mesh uses and that are no image
    // of another: they came from surfaces of the scene all the same.
    void addUnusedMaterials(headless::lwo2::Object& file);

private:
    using Surfaces = std::map<std::int32_t, std::uint32_t>; // material → tag index
    std::uint32_t surfaceOf(headless::lwo2::Object& file, Surfaces& surfaces, std::int32_t material);
    std::uint32_t plainSurface(headless::lwo2::Object& file, Surfaces& surfaces);
    bool needsAttributes(const kshinfo::Material& m) const;
    headless::lwo2::Block attributesBlock(const kshinfo::Material& m, std::int32_t material) const;
    void addWeightMaps(const kshinfo::Mesh& mesh, headless::lwo2::Layer& layer) const;

    const kshinfo::ShapeFileInfo& m_Shape;
    const std::vector<std::string>& m_Names;
    std::vector<bool> m_BoneNodes;
    std::vector<bool> m_ImageMaterials; // detail or reflectance images of another material
    std::vector<std::string>& m_Notes;
    std::set<std::string> m_NotedIfl;
};

} // namespace kshimport
