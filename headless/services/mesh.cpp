// Mesh information: the per-point and per-corner queries of the object
// phase, answered from the flat geometry without allocating.
#include "headless/services/host_access.h"

#include <algorithm>

namespace headless {

namespace {

MeshAccess* access(LWMeshInfo* m) {
    return m ? static_cast<MeshAccess*>(m->priv) : nullptr;
}

// The object's place in the item list is kept with the mesh, checked on
// every use like the positions below.
Geometry* geometry(LWMeshInfo* m) {
    MeshAccess* a = access(m);
    Scene* s = a ? HostAccess::scene() : nullptr;
    if (s == nullptr) {
        return nullptr;
    }
    Item* o = nullptr;
    if (a->itemSlot < s->items.size() && s->items[a->itemSlot].id == a->object &&
        s->items[a->itemSlot].type == LWI_OBJECT) {
        o = &s->items[a->itemSlot];
    } else if ((o = HostAccess::object(a->object)) != nullptr) {
        a->itemSlot = static_cast<size_t>(o - s->items.data());
    }
    return o ? &s->shownGeometry(*o) : nullptr;
}

// A point or polygon by handle. Handles of an object read from a file are
// consecutive, which positionOf answers at once; others go through an
// index of positions. Tests may change the geometry while a mesh is out,
// so an entry is checked before it is trusted and the index rebuilt when
// it is stale or misses.
template <typename T>
const T* indexed(const std::vector<T>& list, std::unordered_map<uint32_t, size_t>& index, uint32_t id) {
    const size_t at = positionOf(list, id, [&] {
        auto hit = index.find(id);
        if (hit == index.end() || hit->second >= list.size() || list[hit->second].id != id) {
            index.clear();
            for (size_t i = 0; i < list.size(); ++i) {
                index.emplace(list[i].id, i);
            }
            hit = index.find(id);
        }
        return hit == index.end() ? SIZE_MAX : hit->second;
    });
    return at == SIZE_MAX ? nullptr : &list[at];
}

const Point* point(LWMeshInfo* m, LWPntID id) {
    const Geometry* g = geometry(m);
    return g ? indexed(g->points, access(m)->pointIndex, id) : nullptr;
}

const Polygon* polygon(LWMeshInfo* m, LWPolID id, const Geometry*& g) {
    g = geometry(m);
    return g ? indexed(g->polygons, access(m)->polygonIndex, id) : nullptr;
}

// The selected map among the object's maps: the one of the selected
// handle's type and name. Its position is kept, and checked on every use.
const VMap* selected(LWMeshInfo* m) {
    MeshAccess* a = access(m);
    const Geometry* g = geometry(m);
    if (g == nullptr || a->selected == 0) {
        return nullptr;
    }
    const auto isSelected = [a](const VMap& v) {
        return v.type == a->selectedType && v.name == a->selectedName;
    };
    if (a->selectedSlot < g->vmaps.size() && isSelected(g->vmaps[a->selectedSlot])) {
        return &g->vmaps[a->selectedSlot];
    }
    const auto found = std::find_if(g->vmaps.begin(), g->vmaps.end(), isSelected);
    if (found == g->vmaps.end()) {
        return nullptr;
    }
    a->selectedSlot = static_cast<size_t>(found - g->vmaps.begin());
    return &*found;
}

int meshNumPoints(LWMeshInfo* m) {
    const Geometry* g = geometry(m);
    return g ? static_cast<int>(g->points.size()) : 0;
}

int meshNumPolygons(LWMeshInfo* m) {
    const Geometry* g = geometry(m);
    return g ? static_cast<int>(g->polygons.size()) : 0;
}

// The scans go over a copy of the handles, so that a callback may query the
// mesh freely.
template <typename Id, typename Func, typename List>
int scan(LWMeshInfo* m, Func* func, void* data, List Geometry::*list) {
    const Geometry* g = geometry(m);
    if (g == nullptr || func == nullptr) {
        return 0;
    }
    std::vector<Id> ids;
    ids.reserve((g->*list).size());
    for (const auto& element : g->*list) {
        ids.push_back(element.id);
    }
    for (Id id : ids) {
        if (int r = func(data, id)) {
            return r;
        }
    }
    return 0;
}

int scanPoints(LWMeshInfo* m, LWPntScanFunc* func, void* data) {
    return scan<LWPntID>(m, func, data, &Geometry::points);
}

int scanPolys(LWMeshInfo* m, LWPolScanFunc* func, void* data) {
    return scan<LWPolID>(m, func, data, &Geometry::polygons);
}

void pntBasePos(LWMeshInfo* m, LWPntID id, LWFVector out) {
    if (const Point* p = point(m, id)) {
        std::copy(p->base.begin(), p->base.end(), out);
    }
}

void pntOtherPos(LWMeshInfo* m, LWPntID id, LWFVector out) {
    if (const Point* p = point(m, id)) {
        std::copy(p->deformed.begin(), p->deformed.end(), out);
    }
}

int polSize(LWMeshInfo* m, LWPolID id) {
    const Geometry* g = nullptr;
    const Polygon* p = polygon(m, id, g);
    return p ? static_cast<int>(p->cornerCount) : 0;
}

LWPntID polVertex(LWMeshInfo* m, LWPolID id, int corner) {
    const Geometry* g = nullptr;
    const Polygon* p = polygon(m, id, g);
    if (p == nullptr || corner < 0 || corner >= static_cast<int>(p->cornerCount)) {
        return 0;
    }
    return g->cornersOf(*p)[static_cast<size_t>(corner)];
}

const char* polTag(LWMeshInfo* m, LWPolID id, LWID tagType) {
    const Geometry* g = nullptr;
    const Polygon* p = polygon(m, id, g);
    if (p == nullptr) {
        return nullptr;
    }
    if (tagType == LWPTAG_SURF) {
        return g->surfaceOf(*p).c_str();
    }
    if (tagType == LWPTAG_PART && !g->partOf(*p).empty()) {
        return g->partOf(*p).c_str();
    }
    return nullptr;
}

LWVMapID pntVLookup(LWMeshInfo* m, LWID type, const char* mapName) {
    const Geometry* g = geometry(m);
    if (g == nullptr || mapName == nullptr) {
        return 0;
    }
    for (const VMap& v : g->vmaps) {
        if (v.type == type && v.name == mapName) {
            return HostAccess::scene()->vmapId(type, mapName);
        }
    }
    return 0;
}

int pntVSelect(LWMeshInfo* m, LWVMapID vmap) {
    MeshAccess* a = access(m);
    if (a == nullptr) {
        return -1;
    }
    // A caller may select the same map again for every value it asks for.
    if (vmap != 0 && vmap == a->selected) {
        if (const VMap* v = selected(m)) {
            return v->dimension;
        }
    }
    a->selected = 0;
    a->selectedSlot = SIZE_MAX;
    Scene* s = HostAccess::scene();
    const auto name = s ? std::find_if(s->vmapNames.begin(), s->vmapNames.end(),
                                       [vmap](const VMapName& n) { return n.id == vmap; })
                        : std::vector<VMapName>::iterator{};
    if (s == nullptr || vmap == 0 || name == s->vmapNames.end()) {
        return -1;
    }
    a->selected = vmap;
    a->selectedType = name->type;
    a->selectedName = name->name;
    const VMap* v = selected(m);
    if (v == nullptr) {
        a->selected = 0;
        return -1;
    }
    return v->dimension;
}

int copied(std::span<const float> found, float* values) {
    std::copy(found.begin(), found.end(), values);
    return 1;
}

int pntVGet(LWMeshInfo* m, LWPntID id, float* values) {
    const VMap* v = selected(m);
    if (v == nullptr || values == nullptr) {
        return 0;
    }
    const size_t at = v->find(id);
    return at == VMap::npos ? 0 : copied(v->valuesAt(at), values);
}

int pntVPGet(LWMeshInfo* m, LWPntID id, LWPolID pol, float* values) {
    const VMap* v = selected(m);
    if (v == nullptr || values == nullptr) {
        return 0;
    }
    const size_t at = v->find(id, pol);
    return at == VMap::npos ? 0 : copied(v->cornerValuesAt(at), values);
}

} // namespace

LWMeshInfo* HostAccess::meshInfo(LWItemID id, int /*frozen*/) {
    Host* h = host();
    if (object(id) == nullptr) {
        return nullptr;
    }
    // The object shows what its replacement handlers name for now.
    h->evaluateReplacements(id);
    if (object(id) == nullptr) {
        return nullptr;
    }
    auto meshAccess = std::make_unique<MeshAccess>();
    meshAccess->object = id;
    LWMeshInfo& m = meshAccess->info;
    m.priv = meshAccess.get();
    m.release = release;
    m.numPoints = meshNumPoints;
    m.numPolygons = meshNumPolygons;
    m.scanPoints = scanPoints;
    m.scanPolys = scanPolys;
    m.pntBasePos = pntBasePos;
    m.pntOtherPos = pntOtherPos;
    m.polSize = polSize;
    m.polVertex = polVertex;
    m.polTag = polTag;
    m.pntVLookup = pntVLookup;
    m.pntVSelect = pntVSelect;
    m.pntVGet = pntVGet;
    m.pntVPGet = pntVPGet;
    h->meshes_.push_back(std::move(meshAccess));
    return &h->meshes_.back()->info;
}

void HostAccess::release(LWMeshInfo* m) {
    Host* h = host();
    if (h == nullptr || m == nullptr) {
        return;
    }
    auto& list = h->meshes_;
    list.erase(std::remove_if(list.begin(), list.end(), [m](const auto& a) { return &a->info == m; }),
               list.end());
}

} // namespace headless
