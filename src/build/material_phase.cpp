#include "build/phases.h"

#include "host/progress.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "settings/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Every material made from a surface or its maps starts with the two low
// bits set; nothing the exporter does clears them. The bits below are added
// from the surface's values and its material attributes.
constexpr std::uint32_t kMaterialDefaultFlags = 0x3;
constexpr std::uint32_t kMaterialTransparent = 0x04;
constexpr std::uint32_t kMaterialLuminous = 0x20;
constexpr std::uint32_t kMaterialReflectanceMap = 0x80000000u;

const std::string kUnnamed = "Unnamed";

// The file (frame 0) of the image that the first layer of a surface's
// texture shows. Only that layer counts, and only as an image layer whose
// image the host still knows: false otherwise.
bool firstLayerImageFile(LWSurfaceID surface, const char* channel, std::string& file) {
    const HostServices& host = hostServices();
    if (!host.surfaces || !host.textures || !host.images)
        return false;
    LWTextureID texture = host.surfaces->getTex(surface, channel);
    LWTLayerID layer = texture ? host.textures->firstLayer(texture) : 0;
    if (layer == 0 || host.textures->layerType(layer) != LWTLT_IMAGE)
        return false;
    LWImageID image = 0;
    if (!host.textures->getParam(layer, LWTXTAG_IMAGE, &image) || image == 0)
        return false;
    const char* name = host.images->filename(image, 0);
    if (name == nullptr)
        return false;
    setPath(file, name);
    return true;
}

double channelValue(LWSurfaceID surface, const char* channel) {
    double values[3] = {0.0, 0.0, 0.0};
    if (const LWSurfaceFuncs* surfaces = hostServices().surfaces)
        surfaces->getFlt(surface, channel, values);
    return values[0];
}

// The file name without its folders and its extension. The extension starts
// at the last "." of the last component, so ".hidden" has no name at all.
std::string baseName(std::string_view file) {
    const std::size_t separator = file.find_last_of("\\/:");
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    const std::size_t dot = file.find_last_of('.');
    const std::size_t end = dot != std::string_view::npos && dot >= start ? dot : file.size();
    return std::string(file.substr(start, end - start));
}

// The file format stores a material's name in at most 255 bytes.
KSH::Material newMaterial(std::string_view name, std::uint32_t flags, std::int32_t reflectance) {
    KSH::Material material;
    setName(material.name, name);
    material.flags = flags;
    material.reflectanceMaterial = reflectance;
    material.bumpMaterial = -1;
    material.detailMaterial = -1;
    material.detailScale = 1.0f;
    material.reflectionStrength = 0.0f;
    return material;
}

// The materials of one surface, in this order: its detail map, its
// reflectance map, its own material. Both the start and the detail map set
// the surface material's reflectance to the index that follows, which is the
// reflectance map when there is one and the surface material otherwise.
void addSurfaceMaterials(BuildState& state, LWSurfaceID surface) {
    KSH::Shape& shape = state.shape;
    auto nextIndex = [&shape] { return static_cast<std::int32_t>(shape.materials.size()); };

    std::string file;
    const std::string base = firstLayerImageFile(surface, "BaseColor", file) ? baseName(file) : kUnnamed;
    KSH::Material material = newMaterial(base, kMaterialDefaultFlags, nextIndex());

    const CLWESData* attributes = attributesOfSurface(surface);
    if (attributes)
        material.flags |= attributes->flagBits();
    if (channelValue(surface, "Luminosity") > 0.0)
        material.flags |= kMaterialLuminous;
    if (channelValue(surface, "Transparency") > 0.0)
        material.flags |= kMaterialTransparent;
    const double reflectivity = channelValue(surface, "Reflectivity");
    if (reflectivity > 0.0)
        material.reflectionStrength = static_cast<float>(reflectivity);
    else
        material.flags |= kMaterialNoEnvironmentMap;

    if (firstLayerImageFile(surface, "Diffuse", file)) {
        KSH::Material detail = newMaterial(baseName(file), kMaterialDefaultFlags, -1);
        material.detailMaterial = nextIndex();
        material.reflectanceMaterial = material.detailMaterial + 1;
        if (attributes) {
            detail.flags |= attributes->detailFlagBits();
            material.detailScale = attributes->DetailScale;
        }
        shape.materials.push_back(detail);
        addMaterialSurface(state.data, 0);
    }

    if (firstLayerImageFile(surface, "Reflectivity", file)) {
        KSH::Material reflectance =
            newMaterial(baseName(file), kMaterialReflectanceMap | kMaterialDefaultFlags, nextIndex());
        reflectance.reflectionStrength = static_cast<float>(reflectivity);
        shape.materials.push_back(reflectance);
        addMaterialSurface(state.data, 0);
    }

    if (material.flags & kMaterialIFL) {
        KSH::IflMaterial ifl;
        ifl.nameIndex = shape.addName(base + ".ifl");
        ifl.materialIndex = nextIndex();
        shape.iflMaterials.push_back(ifl);
        state.iflSurfaces.push_back(surface);
    }

    addMaterialSurface(state.data, surface);
    shape.materials.push_back(material);
}

} // namespace

void materialPhase(BuildState& state) {
    if (state.data.ExportMaterials != 1) {
        stepProgress(1, "Materials not exported");
        return;
    }
    stepProgress(1, "Building materials");
    const LWSurfaceFuncs* surfaces = hostServices().surfaces;
    if (!surfaces)
        return;
    for (LWSurfaceID surface = surfaces->first(); surface; surface = surfaces->next(surface))
        addSurfaceMaterials(state, surface);
}
