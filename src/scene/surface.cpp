// The object's surfaces, and the texture coordinate of a point through the
// first colour layer of its surface.
#include "scene/object_db.h"

#include "scene/service_lookup.h"

#include <array>
#include <cmath>
#include <unordered_map>

namespace {

// Turns the host's surfaces into records, ties each polygon to one of them, and answers texture
// coordinate queries through them. readSurfaces expects the polygons, the vertex maps with their
// host IDs and the mesh to be in place already, since it matches against all of them. It leaves
// two lists parallel to m_Surfaces, the UV map of each surface and the record holding its values.
// lookupUV uses these while m_pMesh is held; without that mesh it asks the host again and takes a
// mesh of its own. buildUVVertices calls lookupUV for points and, when discontinuous UVs are
// allowed, for corners.
float readFloat(const LWSurfaceFuncs& s, LWSurfaceID id, const char* channel) {
    // The same host call delivers three components for a colour channel, so the buffer has room
    // for three although one is kept. A channel the host leaves unwritten reads as 0.
    double values[3] = {0.0, 0.0, 0.0};
    s.getFlt(id, channel, values);
    return static_cast<float>(values[0]);
}

std::array<float, 3> readColor(const LWSurfaceFuncs& s, LWSurfaceID id, const char* channel) {
    double values[3] = {0.0, 0.0, 0.0};
    s.getFlt(id, channel, values);
    return {static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])};
}

// False when the host gives the surface no name.
bool readSurface(const LWSurfaceFuncs& s, const LWTextureFuncs& textures, LWSurfaceID id, SurfaceRecord& r) {
    const char* name = s.name(id);
    if (name == nullptr) {
        return false;
    }
    r.id = id;
    r.name = name;
    r.baseColor = readColor(s, id, "BaseColor");
    r.luminosity = readFloat(s, id, "Luminosity");
    r.diffuse = readFloat(s, id, "Diffuse");
    r.specularity = readFloat(s, id, "Specularity");
    r.reflectivity = readFloat(s, id, "Reflectivity");
    r.transparency = readFloat(s, id, "Transparency");
    r.translucency = readFloat(s, id, "Translucency");
    r.ior = readFloat(s, id, "IOR");
    r.bump = readFloat(s, id, "Bump");
    r.glossiness = readFloat(s, id, "Glossiness");
    r.diffuseSharpness = readFloat(s, id, "DiffuseSharpness");
    r.smoothingAngle = readFloat(s, id, "SmoothingAngle");
    r.reflectionSeamAngle = readFloat(s, id, "ReflectionSeamAngle");
    r.refractionSeamAngle = readFloat(s, id, "RefractionSeamAngle");
    r.colorFilter = readFloat(s, id, "ColorFilter");
    r.colorHighlights = readFloat(s, id, "ColorHighlights");
    r.additiveTransparency = readFloat(s, id, "AdditiveTransparency");
    r.alphaValue = readFloat(s, id, "AlphaValue");
    r.glowValue = readFloat(s, id, "GlowValue");
    r.lineSize = readFloat(s, id, "LineSize");
    r.lineColor = readColor(s, id, "LineColor");
    r.alphaOptions = s.getInt(id, "AlphaOptions");
    r.reflectionOptions = s.getInt(id, "ReflectionOptions");
    r.refractionOptions = s.getInt(id, "RefractionOptions");
    r.sidedness = s.getInt(id, "Sidedness");
    r.glow = s.getInt(id, "Glow");
    r.renderOutlines = s.getInt(id, "RenderOutlines");
    r.reflectionImage = s.getImg(id, "ReflectionImage");
    r.refractionImage = s.getImg(id, "RefractionImage");
    // The projection doubles as the sign that colorLayer is usable: lookupUV goes no further when
    // it is kNoProjection. A missing texture, an empty one or a first layer that is not an image
    // therefore ends in the default coordinate.
    r.projection = SurfaceRecord::kNoProjection;
    if (const LWTextureID texture = s.getTex(id, "BaseColor")) {
        const LWTLayerID layer = textures.firstLayer(texture);
        if (layer != 0 && textures.layerType(layer) == LWTLT_IMAGE) {
            r.colorLayer = layer;
            int projection = SurfaceRecord::kNoProjection;
            textures.getParam(layer, LWTXTAG_PROJECTION, &projection);
            r.projection = projection;
        }
    }
    return true;
}

// The largest component of a face normal; on ties x wins over y, and z over
// both.
int dominantAxis(const Vec3f& n) {
    // Signs are dropped, so opposite normals share an axis. For (0, -0.8, 0.6) z loses to y and y
    // beats x, giving 1; a zero normal gives 2.
    const float x = std::fabs(n[0]), y = std::fabs(n[1]), z = std::fabs(n[2]);
    if (z >= x && z >= y) {
        return 2;
    }
    return y > x ? 1 : 0;
}

} // namespace

// Fails when a service or the surface list is missing, or when one surface has no name. An empty
// list is no failure: every polygon then ends with surface -1.
bool CLWObjectDB::readSurfaces() {
    const auto* surfaces = lookupService<LWSurfaceFuncs>(m_HostGlobals, LWSVC_SURFACES);
    const LWSurfaceID* list = surfaces ? surfaces->byObject(m_FileName.c_str()) : nullptr;
    m_pTextures = lookupService<LWTextureFuncs>(m_HostGlobals, LWSVC_TEXTURES);
    if (list == nullptr || m_pTextures == nullptr) {
        return false;
    }
    // The host's list lives only until its next answer.
    std::vector<LWSurfaceID> ids;
    // The host's list ends with a zero ID.
    for (const LWSurfaceID* id = list; *id != 0; ++id) {
        ids.push_back(*id);
    }
    m_Surfaces.resize(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!readSurface(*surfaces, *m_pTextures, ids[i], m_Surfaces[i])) {
            m_Surfaces.clear();
            return false;
        }
    }

    // Names are matched exactly; the first surface of a name wins.
    std::unordered_map<std::string_view, int> byName;
    // The keys are views into the names held by m_Surfaces, so that vector must not be resized or
    // reordered while byName is in use.
    for (size_t i = 0; i < m_Surfaces.size(); ++i) {
        byName.emplace(m_Surfaces[i].name, static_cast<int>(i));
    }
    m_SurfaceUVMaps.assign(m_Surfaces.size(), 0);
    m_SurfaceUVRecords.assign(m_Surfaces.size(), -1);
    for (size_t i = 0; i < m_Surfaces.size(); ++i) {
        LWVMapID vmap = 0;
        if (m_Surfaces[i].projection == LWTXPROJ_UV &&
            m_pTextures->getParam(m_Surfaces[i].colorLayer, LWTXTAG_VMAP, &vmap) != 0) {
            m_SurfaceUVMaps[i] = vmap;
        }
        // A map with fewer than two values keeps record -1, because lookupUV reads coordinates 0
        // and 1 from the record. Such a map is read through the host instead.
        for (size_t m = 0; m < m_VMaps.size() && vmap != 0; ++m) {
            if (m_VMapIds[m] == vmap && m_VMaps[m].dimension >= 2) {
                m_SurfaceUVRecords[i] = static_cast<int>(m);
                break;
            }
        }
    }
    for (PolygonRecord& polygon : m_Polygons) {
        const char* tag = m_pMesh->polTag(m_pMesh, polygon.id, LWPTAG_SURF);
        const auto found = tag ? byName.find(tag) : byName.end();
        polygon.surface = found != byName.end() ? found->second : -1;
    }
    return true;
}

// The polygon decides which surface applies and whether a per-polygon value can be found;
// positionSet matters just for projections other than UV. Each plain `return {}` yields UVLookup's
// defaults, (1, 1) and not polygon specific.
UVLookup CLWObjectDB::lookupUV(int point, int positionSet, int polygon) const {
    const LWTextureFuncs* textures =
        m_pTextures ? m_pTextures : lookupService<LWTextureFuncs>(m_HostGlobals, LWSVC_TEXTURES);
    if (textures == nullptr) {
        if (const auto* messages = lookupService<LWMessageFuncs>(m_HostGlobals, LWSVC_MESSAGES)) {
            messages->info("Could not initialize Texture Functions!", "");
        }
        return {};
    }
    if (point < 0 || point >= static_cast<int>(m_Points.size()) || m_Surfaces.empty()) {
        return {};
    }
    const PointRecord& p = m_Points[point];
    if (p.polygonCount() == 0 || polygon >= static_cast<int>(m_Polygons.size())) {
        return {};
    }
    // Without a polygon, the point's first one supplies the surface, so a point shared by two
    // surfaces gets the answer of the lower-numbered polygon. The count check above keeps front()
    // off an empty list.
    const PolygonRecord& face = m_Polygons[polygon >= 0 ? polygon : pointPolygons(p).front()];
    if (face.surface < 0) {
        return {};
    }
    const SurfaceRecord& surface = m_Surfaces[face.surface];
    if (surface.projection == SurfaceRecord::kNoProjection) {
        return {};
    }

    if (surface.projection != LWTXPROJ_UV) {
        const bool transformed = positionSet == kTransformedPositions;
        const Vec3f& at = transformed ? p.otherPosition : p.basePosition;
        const double position[3] = {at[0], at[1], at[2]};
        // A cubic projection takes its plane from the face's own normal, so
        // its coordinate depends on the polygon; every other projection
        // ignores the axis.
        const bool cubic = surface.projection == LWTXPROJ_CUBIC;
        const int axis = cubic ? dominantAxis(transformed ? face.otherNormal : face.baseNormal) : 0;
        double uv[2] = {1.0, 1.0};
        if (textures->evaluateUV(surface.colorLayer, axis, axis, position, position, uv) == 0) {
            return {};
        }
        // When the flag is set, buildUVVertices compares coordinates: a corner at (0.75, 0.5) on a
        // point whose own vertex has (0.25, 0.5) gets a further vertex. When it is clear, the
        // corner uses the point's own vertex.
        return {uv[0], uv[1], cubic && polygon >= 0};
    }

    LWVMapID vmap = 0;
    if (m_pMesh != nullptr && static_cast<size_t>(face.surface) < m_SurfaceUVMaps.size()) {
        vmap = m_SurfaceUVMaps[face.surface];
    } else if (textures->getParam(surface.colorLayer, LWTXTAG_VMAP, &vmap) == 0) {
        vmap = 0;
    }
    if (vmap == 0) {
        return {};
    }
    // Either the build's mesh, which is borrowed, or one obtained here, which this call must
    // release.
    LWMeshInfo* mesh = m_pMesh;
    if (mesh == nullptr) {
        mesh = m_pObjects ? m_pObjects->meshInfo(m_Item, 1) : nullptr;
        if (mesh == nullptr) {
            return {};
        }
    }
    UVLookup result{0.0, 0.0, false}; // for a point the map has no value for
    // While the database is built nothing else selects on its mesh, so a
    // map selected for the previous corner still is.
    const bool known = mesh == m_pMesh && m_SelectedVMap == vmap;
    const int dimension = known ? m_SelectedDimension : mesh->pntVSelect(mesh, vmap);
    if (mesh == m_pMesh) {
        m_SelectedVMap = vmap;
        m_SelectedDimension = dimension;
    }
    if (dimension < 0) {
        result = {}; // the map is not on this mesh
    } else {
        // Texture maps have two values; a wider map still gets room for all.
        std::array<float, 4> few{};
        std::vector<float> many;
        float* values = few.data();
        if (dimension > static_cast<int>(few.size())) {
            many.assign(dimension, 0.0f);
            values = many.data();
        }
        bool found = false;
        if (polygon >= 0) {
            // A value in any texture map of the point sets the flag, even if that map is not the
            // one this surface uses.
            for (const VMapRef& ref : vmapRefs(p)) {
                result.polygonSpecific = result.polygonSpecific || m_VMaps[ref.vmap].type == LWVMAP_TXUV;
            }
            // A value stored for this point on this polygon takes precedence over the point's
            // general one, so it is asked for first.
            found = mesh->pntVPGet(mesh, p.id, m_Polygons[polygon].id, values) != 0;
            result.polygonSpecific = result.polygonSpecific || found;
        }
        const auto slot = static_cast<size_t>(face.surface);
        const int record =
            m_pMesh != nullptr && slot < m_SurfaceUVRecords.size() ? m_SurfaceUVRecords[slot] : -1;
        if (found) {
            result.u = values[0];
            result.v = values[1];
        } else if (record >= 0) {
            // The point's value as the host gave it when the maps were read;
            // a point the map has none for keeps (0, 0).
            for (const VMapRef& ref : vmapRefs(p)) {
                if (ref.vmap == record) {
                    // With firstValue 10, dimension 2 and position 3, u is entry 16 of the flat
                    // value list and v is entry 17.
                    result.u = vmapValue(m_VMaps[record], ref.position, 0);
                    result.v = vmapValue(m_VMaps[record], ref.position, 1);
                    break;
                }
            }
        } else if (mesh->pntVGet(mesh, p.id, values) != 0) {
            result.u = values[0];
            result.v = values[1];
        }
    }
    // No return lies between obtaining the mesh and this line, so a mesh taken here is released on
    // every path. A new early exit in between would have to release it as well.
    if (mesh != m_pMesh) {
        mesh->release(mesh);
    }
    return result;
}
