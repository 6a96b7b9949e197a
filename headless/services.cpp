// The service tables of the headless host. They are static, because the
// module keeps them for its whole life, and every function asks the current
// host; with no current host, or for a handle the scene does not know, they
// answer nothing.
#include "headless/host.h"
#include "headless/projection.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace headless {

// Answers the module's service calls from the current host's scene. A call enters through lookup,
// which maps a service name to a static table of these functions; each function then finds the
// host again, resolves the handle it was given and reads or changes the record behind it. Mesh
// queries add a layer: meshInfo creates a record that holds the selected vertex map and the lookup
// indexes until release drops it. Strings are handed out as pointers into the scene's own data, so
// they last only as long as the record they come from.
struct HostAccess {
    static Host* host() { return Host::current(); }
    static Scene* scene() { return host() ? &host()->scene_ : nullptr; }
    static Item* item(LWItemID id) { return scene() ? scene()->find(id) : nullptr; }
    static Item* object(LWItemID id) {
        Item* i = item(id);
        return i && i->type == LWI_OBJECT ? i : nullptr;
    }
    static Item* bone(LWItemID id) {
        Item* i = item(id);
        return i && i->type == LWI_BONE ? i : nullptr;
    }

    static const char* text(const char* s) { return s ? s : ""; }

    // ---- "Info Messages 2"
    static void message(Message::Kind kind, const char* title, const char* line1, const char* line2) {
        // Echoes before storing, because the message is moved into the list. Without a host the
        // message is dropped.
        if (Host* h = host()) {
            Message m{kind, title ? title : "", text(line1), text(line2)};
            h->echoMessage(m);
            h->messages_.push_back(std::move(m));
        }
    }
    static void info(const char* a, const char* b) { message(Message::Kind::Info, nullptr, a, b); }
    static void error(const char* a, const char* b) { message(Message::Kind::Error, nullptr, a, b); }
    // Records the question like any other message, then answers 1 for OK and 0 for cancel. Without
    // a host the answer is 0.
    static int okCancel(const char* title, const char* a, const char* b) {
        message(Message::Kind::OkCancel, title, a, b);
        Host* h = host();
        // The scripted user answers first (panels.h); without a script, the
        // host's standing answer.
        return h && h->panels_.answerQuestion(text(title)).value_or(h->okCancelAnswer_) ? 1 : 0;
    }

    // ---- "LW Item Info 3"
    static bool sameList(const Item& i, LWItemType type, LWItemID owner) {
        // The owner matters for bones only, so that each object's bones form a list of their own;
        // for other kinds the argument is ignored.
        return i.type == type && (type != LWI_BONE || i.owner == owner);
    }
    static LWItemID first(LWItemType type, LWItemID owner) {
        if (Scene* s = scene()) {
            for (const Item& i : s->items) {
                if (sameList(i, type, owner)) {
                    return i.id;
                }
            }
        }
        return 0;
    }
    // Takes kind and owner from the item itself, so stepping on from a bone stays among the bones
    // of the same object.
    static LWItemID next(LWItemID id) {
        Scene* s = scene();
        const Item* from = item(id);
        if (from == nullptr) {
            return 0;
        }
        // The search cannot miss, because item() has just found this ID in the same list; the
        // increment below relies on that.
        auto it = std::find_if(s->items.begin(), s->items.end(), [id](const Item& i) { return i.id == id; });
        for (++it; it != s->items.end(); ++it) {
            if (sameList(*it, from->type, from->owner)) {
                return it->id;
            }
        }
        return 0;
    }
    // Finds the next item under a parent in item order, starting after the given child, or from
    // the beginning when child is 0. Parent 0 lists the items without a parent.
    static LWItemID childAfter(LWItemID parent, LWItemID child) {
        Scene* s = scene();
        if (s == nullptr || (parent != 0 && item(parent) == nullptr)) {
            return 0;
        }
        auto it = s->items.begin();
        if (child != 0) {
            it = std::find_if(s->items.begin(), s->items.end(),
                              [child](const Item& i) { return i.id == child; });
            // An unknown child ends the walk rather than restarting it.
            if (it == s->items.end()) {
                return 0;
            }
            ++it;
        }
        for (; it != s->items.end(); ++it) {
            if (it->parent == parent) {
                return it->id;
            }
        }
        return 0;
    }
    static LWItemID firstChild(LWItemID parent) { return childAfter(parent, 0); }
    static LWItemID nextChild(LWItemID parent, LWItemID child) {
        // Child 0 has to be caught here, since childAfter would take it as a request for the first
        // child and a caller's loop would start again.
        return child ? childAfter(parent, child) : 0;
    }
    static LWItemID parent(LWItemID id) {
        Item* i = item(id);
        return i ? i->parent : 0;
    }
    static LWItemID goal(LWItemID id) {
        Item* i = item(id);
        return i ? i->goal : 0;
    }
    static LWItemType type(LWItemID id) {
        Item* i = item(id);
        return i ? i->type : LWI_NONE;
    }
    static const char* name(LWItemID id) {
        Item* i = item(id);
        return i ? i->name.c_str() : nullptr;
    }
    static void copy(const Vec3& v, LWDVector out) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
    }
    static void param(LWItemID id, LWItemParam which, LWTime t, LWDVector out) {
        Item* i = item(id);
        // An unknown item leaves the caller's vector untouched, whereas an unknown parameter of a
        // known item sets it to zeros.
        if (i == nullptr) {
            return;
        }
        // Position, rotation and scaling are the keyframed values at the given time; IK is not
        // applied to them here.
        auto curves = [&](LWItemParam motion) { copy(scene()->evaluateMotion(id, motion, t), out); };
        switch (which) {
        case LWIP_POSITION:
            return curves(LWIP_POSITION);
        case LWIP_ROTATION:
            return curves(LWIP_ROTATION);
        case LWIP_SCALING:
            return curves(LWIP_SCALING);
        case LWIP_PIVOT:
            return copy(i->pivot, out);
        case LWIP_PIVOT_ROT:
            return copy(i->pivotRotation, out);
        // The rows of worldFrame are right, up, forward and position, in that order.
        case LWIP_RIGHT:
            return copy(scene()->worldFrame(id, t)[0], out);
        case LWIP_UP:
            return copy(scene()->worldFrame(id, t)[1], out);
        case LWIP_FORWARD:
            return copy(scene()->worldFrame(id, t)[2], out);
        case LWIP_W_POSITION:
            return copy(scene()->worldFrame(id, t)[3], out);
        default:
            return copy({}, out);
        }
    }
    static LWChanGroupID chanGroup(LWItemID id) {
        Item* i = item(id);
        return i ? i->channelGroup : 0;
    }
    static const char* server(LWItemID id, const char* className, int index) {
        Item* i = item(id);
        // The index counts from 1 within one class, so index 0 finds nothing.
        if (i == nullptr || className == nullptr) {
            return nullptr;
        }
        int n = 0;
        for (const Server& s : i->servers) {
            // The counter advances only on a class match. With a motion server, a server of
            // another class and a second motion server, index 2 for the motion class names the
            // last one.
            if (s.className == className && ++n == index) {
                return s.name.c_str();
            }
        }
        return nullptr;
    }
    static void controller(LWItemID id, LWItemParam which, int types[3]) {
        Item* i = item(id);
        if (i == nullptr) {
            return;
        }
        // Starts from zeros, which is also the answer for a parameter without controllers.
        std::array<int, 3> c{};
        if (which == LWIP_POSITION) {
            c = i->positionControllers;
        } else if (which == LWIP_ROTATION) {
            c = i->rotationControllers;
        } else if (which == LWIP_SCALING) {
            c = i->scaleControllers;
        }
        std::copy(c.begin(), c.end(), types);
    }
    static unsigned int flags(LWItemID id) {
        Item* i = item(id);
        return i ? i->flags : 0;
    }

    // ---- "LW Object Info 4"
    static const char* filename(LWItemID id) {
        Item* o = object(id);
        return o ? o->fileName.c_str() : nullptr;
    }
    // Counts the geometry shown at the moment. Unlike meshInfo, it does not run the replacement
    // handlers first.
    static int numPoints(LWItemID id) {
        Item* o = object(id);
        return o ? static_cast<int>(scene()->shownGeometry(*o).points.size()) : 0;
    }
    static int numPolygons(LWItemID id) {
        Item* o = object(id);
        return o ? static_cast<int>(scene()->shownGeometry(*o).polygons.size()) : 0;
    }
    static double dissolve(LWItemID id, LWTime t) {
        Item* o = object(id);
        return o ? scene()->evaluateEnvelope(o->dissolve, t) : 0.0;
    }
    // Opens a mesh for queries. The caller owns it until it calls release, and several can be open
    // at once, each with its own selection and indexes.
    static LWMeshInfo* meshInfo(LWItemID id, int /*frozen*/) {
        Host* h = host();
        // A known object also proves that there is a host, so h needs no check of its own.
        if (object(id) == nullptr) {
            return nullptr;
        }
        // The object shows what its replacement handlers name for now.
        h->evaluateReplacements(id);
        // Looks again, because the handlers have run in between and may have changed the scene.
        if (object(id) == nullptr) {
            return nullptr;
        }
        // Allocated on its own so that its address, which priv and the caller both keep, stays the
        // same when the list of meshes grows.
        auto access = std::make_unique<MeshAccess>();
        access->object = id;
        LWMeshInfo& m = access->info;
        m.priv = access.get();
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
        h->meshes_.push_back(std::move(access));
        return &h->meshes_.back()->info;
    }
    static LWItemID boneSource(LWItemID id) {
        Item* o = object(id);
        if (o == nullptr) {
            return 0;
        }
        // Always gives a usable ID: without a separate source the object is its own.
        return o->boneSource ? o->boneSource : o->id;
    }

    // ---- mesh information
    static MeshAccess* access(LWMeshInfo* m) { return m ? static_cast<MeshAccess*>(m->priv) : nullptr; }
    // The object's place in the item list is kept with the mesh, checked
    // on every use like the indexes below.
    static Geometry* geometry(LWMeshInfo* m) {
        MeshAccess* a = access(m);
        Scene* s = a ? scene() : nullptr;
        if (s == nullptr) {
            return nullptr;
        }
        Item* o = nullptr;
        // A matching slot spares the lookup by ID. Comparing the ID and type catches an item that
        // has moved or gone since the last query.
        if (a->itemSlot < s->items.size() && s->items[a->itemSlot].id == a->object &&
            s->items[a->itemSlot].type == LWI_OBJECT) {
            o = &s->items[a->itemSlot];
        } else if ((o = object(a->object)) != nullptr) {
            // Remembers the new place for the next query.
            a->itemSlot = static_cast<size_t>(o - s->items.data());
        }
        // The choice between own and replacing geometry is made at every query, so an open mesh
        // follows a replacement made after it was opened.
        return o ? &s->shownGeometry(*o) : nullptr;
    }
    // Mesh queries come once per point or corner, so they go through an index
    // of positions by handle. Tests may change the geometry while a mesh is
    // out, so an entry is checked before it is trusted and the index rebuilt
    // when it is stale or misses.
    template <typename T>
    static const T* indexed(std::vector<T>& list, std::unordered_map<uint32_t, size_t>& index, uint32_t id) {
        auto hit = index.find(id);
        // Three ways to be stale: no entry, a position past the end of a shortened list, or
        // another element at that position.
        if (hit == index.end() || hit->second >= list.size() || list[hit->second].id != id) {
            index.clear();
            for (size_t i = 0; i < list.size(); ++i) {
                // If two elements carry the same ID, emplace keeps the position of the first.
                index.emplace(list[i].id, i);
            }
            hit = index.find(id);
            // Still missing after a rebuild means that the list does not have the ID. Each query
            // for such an ID costs a full rebuild.
            if (hit == index.end()) {
                return nullptr;
            }
        }
        return &list[hit->second];
    }
    // The result points into the geometry's list, so it holds only until that list changes.
    static const Point* point(LWMeshInfo* m, LWPntID id) {
        Geometry* g = geometry(m);
        return g ? indexed(g->points, access(m)->pointIndex, id) : nullptr;
    }
    static const Polygon* polygon(LWMeshInfo* m, LWPolID id) {
        Geometry* g = geometry(m);
        return g ? indexed(g->polygons, access(m)->polygonIndex, id) : nullptr;
    }
    // The selection is stored as a scene-wide handle and resolved by type and name to this
    // object's own map at every query. A map that has disappeared therefore gives null rather than
    // a stale pointer.
    static const VMap* selected(LWMeshInfo* m) {
        MeshAccess* a = access(m);
        Geometry* g = geometry(m);
        // A geometry is only found through a valid mesh record, so a cannot be null once g is set.
        if (g == nullptr || a->selected == 0) {
            return nullptr;
        }
        for (const VMapName& n : scene()->vmapNames) {
            if (n.id == a->selected) {
                for (const VMap& v : g->vmaps) {
                    if (v.type == n.type && v.name == n.name) {
                        return &v;
                    }
                }
            }
        }
        return nullptr;
    }
    // Destroys the record along with its selection and indexes, so the caller's pointer is invalid
    // afterwards. A mesh that is not in the list is ignored.
    static void release(LWMeshInfo* m) {
        Host* h = host();
        if (h == nullptr || m == nullptr) {
            return;
        }
        auto& list = h->meshes_;
        list.erase(std::remove_if(list.begin(), list.end(), [m](const auto& a) { return &a->info == m; }),
                   list.end());
    }
    static int meshNumPoints(LWMeshInfo* m) {
        Geometry* g = geometry(m);
        return g ? static_cast<int>(g->points.size()) : 0;
    }
    static int meshNumPolygons(LWMeshInfo* m) {
        Geometry* g = geometry(m);
        return g ? static_cast<int>(g->polygons.size()) : 0;
    }
    static int scanPoints(LWMeshInfo* m, LWPntScanFunc* func, void* data) {
        Geometry* g = geometry(m);
        if (g == nullptr || func == nullptr) {
            return 0;
        }
        // A copy of the ids, so that a callback may query the mesh freely.
        std::vector<LWPntID> ids;
        for (const Point& p : g->points) {
            ids.push_back(p.id);
        }
        for (LWPntID id : ids) {
            // A result other than 0 from the callback stops the scan and becomes the answer; a
            // completed scan answers 0.
            if (int r = func(data, id)) {
                return r;
            }
        }
        return 0;
    }
    static int scanPolys(LWMeshInfo* m, LWPolScanFunc* func, void* data) {
        Geometry* g = geometry(m);
        if (g == nullptr || func == nullptr) {
            return 0;
        }
        // The IDs are copied for the same reason as in scanPoints: the loop that calls back no
        // longer touches the geometry's list.
        std::vector<LWPolID> ids;
        for (const Polygon& p : g->polygons) {
            ids.push_back(p.id);
        }
        for (LWPolID id : ids) {
            if (int r = func(data, id)) {
                return r;
            }
        }
        return 0;
    }
    // Leaves the output untouched for an unknown point, so a caller that needs a default must set
    // it beforehand.
    static void pntBasePos(LWMeshInfo* m, LWPntID id, LWFVector out) {
        if (const Point* p = point(m, id)) {
            std::copy(p->base.begin(), p->base.end(), out);
        }
    }
    // Gives the position after deformation, with the same rule for unknown points as pntBasePos.
    static void pntOtherPos(LWMeshInfo* m, LWPntID id, LWFVector out) {
        if (const Point* p = point(m, id)) {
            std::copy(p->deformed.begin(), p->deformed.end(), out);
        }
    }
    static int polSize(LWMeshInfo* m, LWPolID id) {
        const Polygon* p = polygon(m, id);
        return p ? static_cast<int>(p->points.size()) : 0;
    }
    static LWPntID polVertex(LWMeshInfo* m, LWPolID id, int corner) {
        const Polygon* p = polygon(m, id);
        // Corners run from 0 to size - 1; anything else answers 0, which is no point's handle.
        if (p == nullptr || corner < 0 || corner >= static_cast<int>(p->points.size())) {
            return 0;
        }
        return p->points[corner];
    }
    static const char* polTag(LWMeshInfo* m, LWPolID id, LWID tagType) {
        const Polygon* p = polygon(m, id);
        if (p == nullptr) {
            return nullptr;
        }
        // The surface name is given even when it is empty, while an empty part counts as no tag
        // and gives null.
        if (tagType == LWPTAG_SURF) {
            return p->surface.c_str();
        }
        if (tagType == LWPTAG_PART && !p->part.empty()) {
            return p->part.c_str();
        }
        return nullptr;
    }
    static LWVMapID pntVLookup(LWMeshInfo* m, LWID type, const char* mapName) {
        Geometry* g = geometry(m);
        if (g == nullptr || mapName == nullptr) {
            return 0;
        }
        // Checks this object's maps first, because the handle comes from a list shared by the
        // whole scene and would otherwise be given for a map only other objects have.
        for (const VMap& v : g->vmaps) {
            if (v.type == type && v.name == mapName) {
                return scene()->vmapId(type, mapName);
            }
        }
        return 0;
    }
    static int pntVSelect(LWMeshInfo* m, LWVMapID vmap) {
        MeshAccess* a = access(m);
        if (a == nullptr) {
            return -1;
        }
        // Stored before it is tested, because selected() reads it from the mesh. If the object
        // lacks the map, the selection is cleared, so a failed call also drops the earlier
        // selection.
        a->selected = vmap;
        const VMap* v = selected(m);
        if (v == nullptr) {
            a->selected = 0;
            return -1;
        }
        // The dimension tells the caller how many floats pntVGet and pntVPGet will write.
        return v->dimension;
    }
    // Builds a table of a vertex map's values by point handle, so that a query takes an array
    // access instead of a tree search. An index left with flat false tells the readers to search
    // the map itself, which happens when the map is empty or its handles lie too far apart.
    static MeshAccess::VMapIndex buildIndex(const VMap& v) {
        MeshAccess::VMapIndex index{&v, v.values.size(), v.polygonValues.size(), false, 0, {}, {}, {}};
        if (v.values.empty() && v.polygonValues.empty()) {
            return index;
        }
        // Both trees are ordered by point handle first.
        uint32_t first = UINT32_MAX, last = 0;
        // Being sorted, each tree has its lowest and highest point at its ends. The starting
        // values of first and last give way to whichever tree is not empty.
        if (!v.values.empty()) {
            first = v.values.begin()->first;
            last = v.values.rbegin()->first;
        }
        if (!v.polygonValues.empty()) {
            first = std::min(first, v.polygonValues.begin()->first.first);
            last = std::max(last, v.polygonValues.rbegin()->first.first);
        }
        // Widened before the subtraction so that adding 1 cannot overflow 32 bits. Points 10 to 14
        // give a span of 5.
        const size_t span = size_t{last} - first + 1;
        // Limits the memory spent on gaps between handles: a map with 100 values may span up to 4
        // * 100 + 64 = 464 handles before the table is given up.
        if (span > 4 * (v.values.size() + v.polygonValues.size()) + 64) {
            return index;
        }
        index.flat = true;
        index.firstPoint = first;
        // One slot for each handle in the span; a slot left null is a point without a value. The
        // entries point at the map's own vectors and copy nothing.
        index.byPoint.assign(span, nullptr);
        for (const auto& [point, values] : v.values) {
            index.byPoint[point - first] = &values;
        }
        // Leaves cornerStart empty, which pntVPGet takes as no polygon values at all.
        if (v.polygonValues.empty()) {
            return index;
        }
        // Corners of one point lie together in one list, and slot n owns the range from
        // cornerStart[n] to cornerStart[n + 1]. The extra entry closes the last range.
        index.cornerStart.assign(span + 1, 0);
        index.corners.reserve(v.polygonValues.size());
        for (const auto& [corner, values] : v.polygonValues) {
            // Counts one place further on, so that the running sum below turns counts into
            // starting positions.
            ++index.cornerStart[corner.first - first + 1];
            // Appending in tree order groups the corners by point, as the ranges require.
            index.corners.emplace_back(corner.second, &values);
        }
        // With two corners at point 10, none at 11 and one at 12, the counts 0, 2, 0, 1 become 0,
        // 2, 2, 3: point 10 has entries 0 and 1, point 11 an empty range and point 12 entry 2.
        for (size_t slot = 1; slot <= span; ++slot) {
            index.cornerStart[slot] += index.cornerStart[slot - 1];
        }
        return index;
    }
    // Finds the index of a map by the map's address, building it at the first query. One mesh
    // keeps an index for each map it has read, so switching between selections does not rebuild
    // them.
    static const MeshAccess::VMapIndex& vmapIndex(LWMeshInfo* m, const VMap& v) {
        auto& indexes = access(m)->vmapIndexes;
        for (MeshAccess::VMapIndex& index : indexes) {
            if (index.map == &v) {
                // A changed number of entries shows that values were added or removed, so the
                // index is built anew.
                if (index.values != v.values.size() || index.polygonValues != v.polygonValues.size()) {
                    index = buildIndex(v);
                }
                return index;
            }
        }
        indexes.push_back(buildIndex(v));
        return indexes.back();
    }
    // Writes as many floats as the stored value has, so the caller must provide room for the map's
    // dimension. When nothing was found, the output stays untouched and the answer is 0.
    static int copied(const std::vector<float>* found, float* values) {
        if (found == nullptr) {
            return 0;
        }
        std::copy(found->begin(), found->end(), values);
        return 1;
    }
    static int pntVGet(LWMeshInfo* m, LWPntID id, float* values) {
        // Nothing is read without a successful pntVSelect on this mesh beforehand.
        const VMap* v = selected(m);
        if (v == nullptr || values == nullptr) {
            return 0;
        }
        const MeshAccess::VMapIndex& index = vmapIndex(m, *v);
        if (index.flat) {
            // The subtraction is unsigned on purpose: a handle below the first one wraps to a huge
            // slot and fails the range check. Handle 5 with a first point of 10 gives 4294967291.
            const size_t slot = static_cast<uint32_t>(id - index.firstPoint);
            return copied(slot < index.byPoint.size() ? index.byPoint[slot] : nullptr, values);
        }
        // Reached for an empty map or one with widely scattered handles, where no table was built.
        auto it = v->values.find(id);
        return copied(it == v->values.end() ? nullptr : &it->second, values);
    }
    // Answers only a value stored for this point on this polygon. It does not fall back to the
    // point's general value; a 0 leaves that to the caller, through pntVGet.
    static int pntVPGet(LWMeshInfo* m, LWPntID id, LWPolID pol, float* values) {
        const VMap* v = selected(m);
        if (v == nullptr || values == nullptr) {
            return 0;
        }
        const MeshAccess::VMapIndex& index = vmapIndex(m, *v);
        if (index.flat) {
            const size_t slot = static_cast<uint32_t>(id - index.firstPoint);
            // The entry after the slot is read as well, so it must exist too. The test also covers
            // an index without any corners.
            if (slot + 1 >= index.cornerStart.size()) {
                return 0;
            }
            // A plain scan is enough here, as the range holds only the polygons that give this one
            // point a value of its own.
            for (uint32_t i = index.cornerStart[slot]; i < index.cornerStart[slot + 1]; ++i) {
                if (index.corners[i].first == pol) {
                    return copied(index.corners[i].second, values);
                }
            }
            return 0;
        }
        // The tree is keyed by point and polygon together, in that order.
        auto it = v->polygonValues.find({id, pol});
        return copied(it == v->polygonValues.end() ? nullptr : &it->second, values);
    }

    // ---- "LW Bone Info 3"
    static void restParam(LWItemID id, LWItemParam which, LWDVector out) {
        Item* b = bone(id);
        // An item that is not a bone leaves the output as it was; a bone asked for anything but
        // position or rotation gives zeros.
        if (b == nullptr) {
            return;
        }
        if (which == LWIP_POSITION) {
            copy(b->restPosition, out);
        } else if (which == LWIP_ROTATION) {
            copy(b->restRotation, out);
        } else {
            copy({}, out);
        }
    }
    static double restLength(LWItemID id) {
        Item* b = bone(id);
        return b ? b->restLength : 0.0;
    }
    // Gives null rather than an empty name when the bone has no weight map, so the caller can test
    // the pointer alone.
    static const char* weightMap(LWItemID id) {
        Item* b = bone(id);
        return b && !b->weightMap.empty() ? b->weightMap.c_str() : nullptr;
    }

    // ---- scene, interface and time information
    static const Timing* timing() { return scene() ? &scene()->timing : nullptr; }
    static const char* sceneName() { return scene() ? scene()->name.c_str() : nullptr; }
    static const char* sceneFile() { return scene() ? scene()->fileName.c_str() : nullptr; }
    // Without a host this is 0, so a caller that divides by the rate has to check it.
    static double framesPerSecond() { return timing() ? timing()->framesPerSecond : 0.0; }
    static LWFrame frameStart() { return timing() ? timing()->frameStart : 0; }
    static LWFrame frameEnd() { return timing() ? timing()->frameEnd : 0; }
    static LWFrame previewStart() { return timing() ? timing()->previewStart : 0; }
    static LWFrame previewEnd() { return timing() ? timing()->previewEnd : 0; }
    static LWFrame previewStep() { return timing() ? timing()->previewStep : 0; }
    // The time in seconds follows from the current frame: frame 45 at 30 frames per second is 1.5.
    static LWTime time() { return scene() ? scene()->timeOf(timing()->currentFrame) : 0.0; }
    static LWFrame frame() { return timing() ? timing()->currentFrame : 0; }

    // ---- "Channel Info 2" and "Animation Envelopes"
    static LWChannelID nextChannel(LWChanGroupID group, LWChannelID previous) {
        Scene* s = scene();
        if (s == nullptr || group == 0) {
            return 0;
        }
        // Becomes true once the wanted starting point is passed; with previous 0 that is so from
        // the outset.
        bool after = previous == 0;
        for (const Channel& c : s->channels) {
            if (c.group != group) {
                continue;
            }
            if (after) {
                return c.id;
            }
            // Arms the flag for the next channel of the group. With channels 7, 9 and 12 and
            // previous 9, channel 7 leaves it false, 9 sets it and 12 is returned. A previous
            // channel outside the group never sets it, so the answer is 0.
            after = c.id == previous;
        }
        return 0;
    }
    static Channel* channel(LWChannelID id) { return scene() ? scene()->findChannel(id) : nullptr; }
    static Channel* envelope(LWEnvelopeID id) { return scene() ? scene()->findEnvelope(id) : nullptr; }
    static const char* channelName(LWChannelID id) {
        Channel* c = channel(id);
        return c ? c->name.c_str() : nullptr;
    }
    static LWChanGroupID channelParent(LWChannelID id) {
        Channel* c = channel(id);
        return c ? c->group : 0;
    }
    static int channelType(LWChannelID id) {
        Channel* c = channel(id);
        return c ? c->type : 0;
    }
    // Evaluates through the envelope, so a channel gives the same value as its envelope asked for
    // directly.
    static double channelEvaluate(LWChannelID id, LWTime t) {
        Channel* c = channel(id);
        return c ? scene()->evaluateEnvelope(c->envelope, t) : 0.0;
    }
    static LWEnvelopeID channelEnvelope(LWChannelID id) {
        Channel* c = channel(id);
        return c ? c->envelope : 0;
    }
    static LWEnvelopeID createEnvelope(LWChanGroupID group, const char* envName, int envType) {
        Scene* s = scene();
        if (s == nullptr) {
            return 0;
        }
        // A group must belong to an item of the scene; group 0 is let through and makes a free
        // envelope.
        if (group != 0 && std::none_of(s->items.begin(), s->items.end(),
                                       [group](const Item& i) { return i.channelGroup == group; })) {
            return 0;
        }
        return s->addEnvelope(group, text(envName), envType);
    }
    // The result is ignored, as an unknown handle is not an error here. If the envelope was one of
    // an item's motion channels, evaluateMotion uses its value for a missing channel from then on.
    static void destroyEnvelope(LWEnvelopeID id) {
        if (Scene* s = scene()) {
            s->removeEnvelope(id);
        }
    }
    static double evaluateEnvelope(LWEnvelopeID id, LWTime t) {
        return scene() ? scene()->evaluateEnvelope(id, t) : 0.0;
    }
    static LWEnvKeyID createKey(LWEnvelopeID id, LWTime t, double value) {
        // The envelope is checked first because Scene::addKey throws on an unknown one, and a
        // service answers 0 instead. A key already at this time gets the new value and keeps its
        // handle.
        return envelope(id) ? scene()->addKey(id, t, value) : 0;
    }
    static int setKeyShape(LWEnvKeyID key, int shape, const double params[6]) {
        // Without parameters the key gets six zeros; otherwise exactly six values are read.
        std::array<double, 6> p{};
        if (params != nullptr) {
            std::copy(params, params + 6, p.begin());
        }
        return scene() && scene()->setKeyShape(key, shape, p) ? 1 : 0;
    }
    static int setBehaviors(LWEnvelopeID id, int pre, int post) {
        Channel* c = envelope(id);
        auto known = [](int b) { return b >= LWENVBEH_RESET && b <= LWENVBEH_LINEAR; };
        // Both behaviours are checked before either is stored, so a refused call leaves the curve
        // unchanged.
        if (c == nullptr || !known(pre) || !known(post)) {
            return 0;
        }
        c->curve.pre = pre;
        c->curve.post = post;
        return 1;
    }

    // ---- "LW Command Interface"
    static int command(const char* line) {
        Host* h = host();
        // A null line or a missing host counts as a command that failed.
        return h && line && h->runCommand(line) ? 1 : 0;
    }

    // ---- "LWLMonFuncs"
    static MonitorRecord* monitor(LWMonitorID id) {
        Host* h = host();
        if (h == nullptr || id == 0) {
            return nullptr;
        }
        for (MonitorRecord& m : h->monitors_) {
            // Destroyed monitors stay in the list as a record but can no longer be found, so later
            // calls on them do nothing.
            if (m.id == id && !m.destroyed) {
                return &m;
            }
        }
        return nullptr;
    }
    static LWMonitorID monitorCreate() {
        Host* h = host();
        if (h == nullptr) {
            return 0;
        }
        MonitorRecord m;
        // Drawn from the scene's counter, so a monitor's handle coincides with no handle that
        // counter gave to anything else.
        m.id = h->scene_.newHandle();
        h->monitors_.push_back(m);
        return m.id;
    }
    static void monitorSetup(LWMonitorID id, const char* title, unsigned int flags, const char* history) {
        if (MonitorRecord* m = monitor(id)) {
            m->title = text(title);
            m->flags = flags;
            // Only whether a history file was named is kept; the name itself is not used.
            m->hasHistoryFile = history != nullptr;
            m->setUp = true;
            if (std::ostream* echo = host()->echo_) {
                *echo << "== " << m->title << " ==\n";
            }
        }
    }
    static void monitorInit(LWMonitorID id, unsigned int total, const char* first) {
        if (MonitorRecord* m = monitor(id)) {
            m->total = total;
            m->firstText = text(first);
            m->initialised = true;
            // A monitor was found, so a host exists and can be used without a check, here as in
            // the other monitor functions.
            if (std::ostream* echo = host()->echo_) {
                *echo << "[0/" << total << "] " << m->firstText << '\n';
            }
        }
    }
    static int monitorStep(LWMonitorID id, unsigned int increment, const char* line) {
        MonitorRecord* m = monitor(id);
        if (m == nullptr) {
            return 0;
        }
        // Stored before the echo, which reads the text back from the list and the position from
        // the updated record.
        m->steps.push_back(MonitorStep{increment, text(line)});
        if (std::ostream* echo = host()->echo_) {
            // A step with increment 0 is a remark without progress, so it is echoed indented and
            // without a position.
            if (increment == 0) {
                *echo << "    " << m->steps.back().text << '\n';
            } else {
                *echo << '[' << m->position() << '/' << m->total << "] " << m->steps.back().text << '\n';
            }
        }
        // An answer of 1 asks the module to stop. The step has been recorded in either case.
        return host()->monitorAbort_ ? 1 : 0;
    }
    static void monitorDone(LWMonitorID id) {
        if (MonitorRecord* m = monitor(id)) {
            m->done = true;
        }
    }
    // Only marks the record, which keeps its title and steps.
    static void monitorDestroy(LWMonitorID id) {
        if (MonitorRecord* m = monitor(id)) {
            m->destroyed = true;
        }
    }

    // ---- "Surface Functions 2"
    static Surface* surface(LWSurfaceID id) {
        Scene* s = scene();
        // Handle 0 means no surface and ends the search at once; the handles given out start at 1.
        if (s == nullptr || id == 0) {
            return nullptr;
        }
        auto it = std::find_if(s->surfaces.begin(), s->surfaces.end(),
                               [id](const Surface& x) { return x.id == id; });
        return it == s->surfaces.end() ? nullptr : &*it;
    }
    static LWSurfaceID surfaceFirst() {
        Scene* s = scene();
        return s && !s->surfaces.empty() ? s->surfaces.front().id : 0;
    }
    static LWSurfaceID surfaceNext(LWSurfaceID id) {
        Scene* s = scene();
        // The check also proves that the scene exists and holds the ID, so the iterator below is
        // valid before it is advanced.
        if (surface(id) == nullptr) {
            return 0;
        }
        auto it = std::find_if(s->surfaces.begin(), s->surfaces.end(),
                               [id](const Surface& x) { return x.id == id; });
        return ++it == s->surfaces.end() ? 0 : it->id;
    }
    // Lists the surfaces of one object file, closed by a 0. The list belongs to the host and is
    // reused, so the pointer holds only until the next call.
    static const LWSurfaceID* byObject(const char* file) {
        Host* h = host();
        if (h == nullptr) {
            return nullptr;
        }
        h->surfaceList_.clear();
        for (const Surface& s : h->scene_.surfaces) {
            // A null file matches nothing, which leaves a list of only the closing 0.
            if (file && s.objectFile == file) {
                h->surfaceList_.push_back(s.id);
            }
        }
        h->surfaceList_.push_back(0);
        return h->surfaceList_.data();
    }
    static const char* surfaceName(LWSurfaceID id) {
        Surface* s = surface(id);
        return s ? s->name.c_str() : nullptr;
    }
    static const char* surfaceObject(LWSurfaceID id) {
        Surface* s = surface(id);
        return s ? s->objectFile.c_str() : nullptr;
    }
    // An answer of 0 can mean a stored 0 as well as an unknown surface or channel.
    static int getInt(LWSurfaceID id, const char* channelName) {
        Surface* s = surface(id);
        if (s == nullptr || channelName == nullptr) {
            return 0;
        }
        auto it = s->ints.find(channelName);
        return it == s->ints.end() ? 0 : it->second;
    }
    // Answers how many values the channel has: 3 for the two colour channels, 1 for the others and
    // 0 for one that is not there. On success all three values are written.
    static int getFlt(LWSurfaceID id, const char* channelName, double values[3]) {
        Surface* s = surface(id);
        if (s == nullptr || channelName == nullptr || values == nullptr) {
            return 0;
        }
        auto it = s->floats.find(channelName);
        if (it == s->floats.end()) {
            return 0;
        }
        const bool colour =
            std::strcmp(channelName, "BaseColor") == 0 || std::strcmp(channelName, "LineColor") == 0;
        values[0] = it->second[0];
        // Every channel is stored with three numbers, but only colours use them all. A Diffuse
        // stored as (0.8, 0.5, 0.5) comes out as (0.8, 0, 0) with the answer 1.
        values[1] = colour ? it->second[1] : 0.0;
        values[2] = colour ? it->second[2] : 0.0;
        return colour ? 3 : 1;
    }
    static LWTextureID getTex(LWSurfaceID id, const char* channelName) {
        Surface* s = surface(id);
        if (s == nullptr || channelName == nullptr) {
            return 0;
        }
        // A channel without a texture has no entry in the map, so it answers 0 as an unknown
        // channel does.
        auto it = s->textures.find(channelName);
        return it == s->textures.end() ? 0 : it->second;
    }
    // Looks in the map for channels that name an image directly; images used by texture layers are
    // reached through getParam instead.
    static LWImageID getImg(LWSurfaceID id, const char* channelName) {
        Surface* s = surface(id);
        if (s == nullptr || channelName == nullptr) {
            return 0;
        }
        auto it = s->images.find(channelName);
        return it == s->images.end() ? 0 : it->second;
    }

    // ---- "Texture Functions 3"
    static Texture* texture(LWTextureID id) {
        Scene* s = scene();
        if (s == nullptr || id == 0) {
            return nullptr;
        }
        // The result points into the scene's list and holds until that list changes.
        auto it = std::find_if(s->textures.begin(), s->textures.end(),
                               [id](const Texture& t) { return t.id == id; });
        return it == s->textures.end() ? nullptr : &*it;
    }
    static TextureLayer* layer(LWTLayerID id) {
        Scene* s = scene();
        if (s == nullptr || id == 0) {
            return nullptr;
        }
        // Layers have no index of their own, but their handles are unique across textures, so the
        // first match is the layer.
        for (Texture& t : s->textures) {
            for (TextureLayer& l : t.layers) {
                if (l.id == id) {
                    return &l;
                }
            }
        }
        return nullptr;
    }
    static LWTLayerID firstLayer(LWTextureID id) {
        Texture* t = texture(id);
        return t && !t->layers.empty() ? t->layers.front().id : 0;
    }
    static LWTLayerID nextLayer(LWTextureID id, LWTLayerID previous) {
        Texture* t = texture(id);
        if (t == nullptr) {
            return 0;
        }
        // Written as i + 1 < size so that an empty list does not wrap below zero. The last layer
        // and one from another texture both end at 0.
        for (size_t i = 0; i + 1 < t->layers.size(); ++i) {
            if (t->layers[i].id == previous) {
                return t->layers[i + 1].id;
            }
        }
        return 0;
    }
    static int layerType(LWTLayerID id) {
        TextureLayer* l = layer(id);
        // An unknown layer answers -1, not the 0 that the handle lookups use.
        return l ? l->type : -1;
    }
    // The tag decides what data must point to: three doubles for centre and size, an int for axis
    // and projection, a handle for image and vertex map. Whenever the answer is 0, data has not
    // been written.
    static int getParam(LWTLayerID id, int tag, void* data) {
        TextureLayer* l = layer(id);
        if (l == nullptr || data == nullptr) {
            return 0;
        }
        switch (tag) {
        case LWTXTAG_CENTER:
            std::copy(l->center.begin(), l->center.end(), static_cast<double*>(data));
            return 1;
        case LWTXTAG_SIZE:
            std::copy(l->size.begin(), l->size.end(), static_cast<double*>(data));
            return 1;
        case LWTXTAG_AXIS:
            *static_cast<int*>(data) = l->axis;
            return 1;
        case LWTXTAG_PROJECTION:
            *static_cast<int*>(data) = l->projection;
            return 1;
        case LWTXTAG_IMAGE:
            // Only image layers carry an image; the same tag on another kind of layer counts as
            // unavailable.
            if (l->type != LWTLT_IMAGE) {
                return 0;
            }
            *static_cast<LWImageID*>(data) = l->image;
            return 1;
        case LWTXTAG_VMAP: {
            // The layer stores the map's name, so its handle is looked up at each call. No name,
            // or a name no object has a map for, answers 0.
            const LWVMapID vmap = l->uvMap.empty() ? 0 : scene()->vmapId(LWVMAP_TXUV, l->uvMap);
            if (vmap == 0) {
                return 0;
            }
            *static_cast<LWVMapID*>(data) = vmap;
            return 1;
        }
        default:
            return 0;
        }
    }
    // The position is taken in object coordinates; the object axis is the
    // face's dominant axis for a cubic projection.
    static int evaluateUV(LWTLayerID id, int, int objectAxis, const double objectPos[3], const double[3],
                          double uv[2]) {
        TextureLayer* l = layer(id);
        if (l == nullptr || objectPos == nullptr || uv == nullptr) {
            return 0;
        }
        const auto projected = projectUV(*l, objectAxis, {objectPos[0], objectPos[1], objectPos[2]});
        // A projection may have no result for this position; uv then stays as it was.
        if (!projected) {
            return 0;
        }
        uv[0] = (*projected)[0];
        uv[1] = (*projected)[1];
        return 1;
    }

    // ---- "LW Image List 3"
    static Image* image(LWImageID id) {
        Scene* s = scene();
        if (s == nullptr || id == 0) {
            return nullptr;
        }
        // Searches in list order, which is also the order imageFirst and imageNext walk.
        auto it =
            std::find_if(s->images.begin(), s->images.end(), [id](const Image& i) { return i.id == id; });
        return it == s->images.end() ? nullptr : &*it;
    }
    static LWImageID imageFirst() {
        Scene* s = scene();
        return s && !s->images.empty() ? s->images.front().id : 0;
    }
    static LWImageID imageNext(LWImageID id) {
        Scene* s = scene();
        // As with surfaces, a known ID guarantees a scene and a valid iterator to advance.
        if (image(id) == nullptr) {
            return 0;
        }
        auto it =
            std::find_if(s->images.begin(), s->images.end(), [id](const Image& i) { return i.id == id; });
        return ++it == s->images.end() ? 0 : it->id;
    }
    static const char* imageName(LWImageID id) {
        Image* i = image(id);
        return i ? i->name.c_str() : nullptr;
    }
    // The frame is ignored: an image has the same file name at every frame.
    static const char* imageFile(LWImageID id, LWFrame) {
        Image* i = image(id);
        return i ? i->fileName.c_str() : nullptr;
    }

    // ---- "Scene Objects 4"
    static const VMapName* vmapAt(LWID type, int index) {
        Scene* s = scene();
        if (s == nullptr || index < 0) {
            return nullptr;
        }
        for (const VMapName& v : s->vmapNames) {
            // The index counts down only on entries of the wanted type, because the type is tested
            // first. Index 1 in a list of a texture map, a weight map and a second texture map
            // finds the third entry when texture maps are asked for.
            if ((type == LWVMAP_ANY || v.type == type) && index-- == 0) {
                return &v;
            }
        }
        return nullptr;
    }
    // Uses the same filter as vmapAt, so the indexes 0 to count - 1 are exactly those that
    // vmapName, vmapDim and vmapType accept for that type.
    static int numVMaps(LWID type) {
        Scene* s = scene();
        if (s == nullptr) {
            return 0;
        }
        return static_cast<int>(
            std::count_if(s->vmapNames.begin(), s->vmapNames.end(),
                          [type](const VMapName& v) { return type == LWVMAP_ANY || v.type == type; }));
    }
    static const char* vmapName(LWID type, int index) {
        const VMapName* v = vmapAt(type, index);
        return v ? v->name.c_str() : nullptr;
    }
    static int vmapDim(LWID type, int index) {
        const VMapName* v = vmapAt(type, index);
        return v ? v->dimension : 0;
    }
    static LWID vmapType(LWID type, int index) {
        const VMapName* v = vmapAt(type, index);
        return v ? v->type : 0;
    }

    // ---- "RasterServices"
    static Raster* raster(LWRasterID id) {
        Host* h = host();
        if (h == nullptr || id == 0) {
            return nullptr;
        }
        for (Raster& r : h->rasters_) {
            // As with monitors, a destroyed raster keeps its record but is no longer found.
            if (r.id == id && !r.destroyed) {
                return &r;
            }
        }
        return nullptr;
    }
    static LWRasterID rasterCreate(int width, int height, int flags) {
        Host* h = host();
        // The scripted failure is asked for last, so a call with a bad size is refused without
        // reaching the script.
        if (h == nullptr || width <= 0 || height <= 0 || h->panels_.takeRasterFailure()) {
            return 0;
        }
        Raster r;
        r.id = h->scene_.newHandle();
        r.width = width;
        r.height = height;
        r.flags = flags;
        // Three bytes per pixel, all starting at 0, which is black: a raster of 4 by 2 takes 24
        // bytes. The first factor is widened so that the product is not computed in int.
        r.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        h->rasters_.push_back(std::move(r));
        // Read from the list, since the local record has been moved from.
        return h->rasters_.back().id;
    }
    static void rasterDestroy(LWRasterID id) {
        if (Raster* r = raster(id)) {
            r->destroyed = true;
        }
    }
    static void drawRGBPixel(LWRasterID id, int x, int y, int red, int green, int blue) {
        Raster* r = raster(id);
        // Pixels outside the raster are dropped without a message, which keeps the offset below
        // within the buffer.
        if (r == nullptr || x < 0 || y < 0 || x >= r->width || y >= r->height) {
            return;
        }
        // Rows follow one another without padding: in a raster 10 wide, pixel (3, 2) starts at
        // byte (2 * 10 + 3) * 3 = 69.
        uint8_t* px = &r->rgb[(static_cast<size_t>(y) * r->width + x) * 3];
        // The cast keeps the low eight bits and does not clamp, so 256 becomes 0.
        px[0] = static_cast<uint8_t>(red);
        px[1] = static_cast<uint8_t>(green);
        px[2] = static_cast<uint8_t>(blue);
    }
    // Copies no pixels. The blit is noted on the raster and passed on to the panels together with
    // the raster's size.
    static void blitPanel(LWRasterID id, int sx, int sy, LWPanelID panel, int dx, int dy, int w, int h) {
        if (Raster* r = raster(id)) {
            r->blits.push_back(Blit{sx, sy, panel, dx, dy, w, h});
            host()->panels_.recordBlit(panel, id, r->width, r->height, sx, sy, dx, dy, w, h);
        }
    }

    // ---- "Instance Update"
    static int instanceUpdate(const char* className, void* instance) {
        Host* h = host();
        if (h == nullptr) {
            return 0;
        }
        // The instance pointer is stored as it came and is not followed here.
        h->instanceUpdates_.push_back(InstanceUpdate{text(className), instance});
        return 1;
    }

    // ---- "LW Viewport Info"
    static int numViewports() { return host() ? 1 : 0; }
    static int viewType(int) { return 0; }

    // Defined after the tables, because it names them and they in turn name the functions above.
    static void* lookup(const char* serviceName, int useMode);
};

namespace {

// Entries are matched to the struct's fields by position, here and in the tables below, so their
// order must follow the declarations in lw_types.h. Swapping two functions of the same signature
// would still compile.
const LWMessageFuncs kMessages = {HostAccess::info, HostAccess::error, HostAccess::okCancel};

// first and next take different arguments, but parent and goal have the same signature, so a
// mix-up of those two would go unnoticed by the compiler.
const LWItemInfo kItemInfo = {
    HostAccess::first,  HostAccess::next,      HostAccess::firstChild, HostAccess::nextChild,
    HostAccess::parent, HostAccess::goal,      HostAccess::type,       HostAccess::name,
    HostAccess::param,  HostAccess::chanGroup, HostAccess::server,     HostAccess::controller,
    HostAccess::flags,
};

const LWObjectInfo kObjectInfo = {HostAccess::filename, HostAccess::numPoints, HostAccess::numPolygons,
                                  HostAccess::dissolve, HostAccess::meshInfo,  HostAccess::boneSource};

const LWBoneInfo kBoneInfo = {HostAccess::restParam, HostAccess::restLength, HostAccess::weightMap};

// Three of these answer from the scene's timing, which the interface and time tables below read as
// well.
const LWSceneInfo kSceneInfo = {HostAccess::sceneName, HostAccess::sceneFile, HostAccess::framesPerSecond,
                                HostAccess::frameStart, HostAccess::frameEnd};

const LWInterfaceInfo kInterfaceInfo = {HostAccess::previewStart, HostAccess::previewEnd,
                                        HostAccess::previewStep};

const LWTimeInfo kTimeInfo = {HostAccess::time, HostAccess::frame};

const LWChannelInfo kChannelInfo = {HostAccess::nextChannel,     HostAccess::channelName,
                                    HostAccess::channelParent,   HostAccess::channelType,
                                    HostAccess::channelEvaluate, HostAccess::channelEnvelope};

// Works on free envelopes and on channels of items alike, since both are records in the same
// channel list.
const LWEnvelopeFuncs kEnvelopes = {HostAccess::createEnvelope,   HostAccess::destroyEnvelope,
                                    HostAccess::evaluateEnvelope, HostAccess::createKey,
                                    HostAccess::setKeyShape,      HostAccess::setBehaviors};

const LWLMonFuncs kMonitor = {HostAccess::monitorCreate, HostAccess::monitorSetup,
                              HostAccess::monitorInit,   HostAccess::monitorStep,
                              HostAccess::monitorDone,   HostAccess::monitorDestroy};

const LWSurfaceFuncs kSurfaces = {HostAccess::surfaceFirst, HostAccess::surfaceNext,   HostAccess::byObject,
                                  HostAccess::surfaceName,  HostAccess::surfaceObject, HostAccess::getInt,
                                  HostAccess::getFlt,       HostAccess::getTex,        HostAccess::getImg};

const LWTextureFuncs kTextures = {HostAccess::firstLayer, HostAccess::nextLayer, HostAccess::layerType,
                                  HostAccess::getParam, HostAccess::evaluateUV};

const LWImageList kImages = {HostAccess::imageFirst, HostAccess::imageNext, HostAccess::imageName,
                             HostAccess::imageFile};

// These take a type and an index rather than a handle, so an index is only good while the scene's
// list of vertex maps stays the same.
const LWSceneObjects kSceneObjects = {HostAccess::numVMaps, HostAccess::vmapName, HostAccess::vmapDim,
                                      HostAccess::vmapType};

const LWRasterFuncs kRaster = {HostAccess::rasterCreate, HostAccess::rasterDestroy, HostAccess::drawRGBPixel,
                               HostAccess::blitPanel};

const LWViewportInfo kViewports = {HostAccess::numViewports, HostAccess::viewType};

// Copied from the current host at every lookup, so that the pointer handed
// out stays valid after that host is gone.
LWSystemID g_systemId = 0;

// Removes const only to fit the void pointer a lookup returns. The tables are const objects, so
// nothing may write through it.
template <typename T> void* table(const T& t) {
    return const_cast<T*>(&t);
}

// For services that are a single function: the caller gets the function's own address, not a
// table, and must cast it back to the right type.
template <typename F> void* function(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

void* HostAccess::lookup(const char* serviceName, int) {
    Host* h = host();
    if (h == nullptr || serviceName == nullptr) {
        return nullptr;
    }
    const std::string name = serviceName;
    // Recorded before the name is judged, so the list also shows requests for hidden and unknown
    // services.
    h->lookups_.push_back(name);
    if (h->hidden(name)) {
        return nullptr;
    }
    if (name == LWSVC_SYSTEM_ID) {
        g_systemId = h->systemId_;
        return &g_systemId;
    }
    // Built once, at the first lookup that gets this far, and shared by every later host. That
    // works because the entries are addresses of static tables and functions and hold no data of a
    // host.
    static const std::pair<const char*, void*> services[] = {
        {LWSVC_MESSAGES, table(kMessages)},
        {LWSVC_SURFACES, table(kSurfaces)},
        {LWSVC_TEXTURES, table(kTextures)},
        {LWSVC_IMAGES, table(kImages)},
        {LWSVC_RASTER, table(kRaster)},
        {LWSVC_INSTANCE_UPDATE, function(&HostAccess::instanceUpdate)},
        {LWSVC_ITEM_INFO, table(kItemInfo)},
        {LWSVC_SCENE_INFO, table(kSceneInfo)},
        {LWSVC_OBJECT_INFO, table(kObjectInfo)},
        {LWSVC_BONE_INFO, table(kBoneInfo)},
        {LWSVC_INTERFACE_INFO, table(kInterfaceInfo)},
        {LWSVC_MONITOR, table(kMonitor)},
        {LWSVC_TIME_INFO, table(kTimeInfo)},
        {LWSVC_CHANNEL_INFO, table(kChannelInfo)},
        {LWSVC_VIEWPORT_INFO, table(kViewports)},
        {LWSVC_ENVELOPES, table(kEnvelopes)},
        {LWSVC_COMMAND, function(&HostAccess::command)},
        {LWSVC_SCENE_OBJECTS, table(kSceneObjects)},
        {LWSVC_PANELS, Panels::panelServices()},
        {LWSVC_XPANELS, Panels::xpanelServices()},
    };
    for (const auto& [serviceName2, pointer] : services) {
        // Compares the whole name, including case and any version number in it.
        if (name == serviceName2) {
            return pointer;
        }
    }
    return nullptr;
}

// The same function is returned for every host. Which host answers is decided at each call by
// Host::current(), not by the host this was asked from.
GlobalFunc* Host::global() {
    return &HostAccess::lookup;
}

} // namespace headless
