// Items: their list, hierarchy and parameters, and what an object and a
// bone tell of themselves.
#include "headless/services/host_access.h"

#include <algorithm>
#include <array>

namespace headless {

// ---- "LW Item Info 3"

bool HostAccess::sameList(const Item& i, LWItemType type, LWItemID owner) {
    // Owner is compared for bones alone: asking for objects with any owner lists all objects,
    // while bones of object A never mix with those of object B.
    return i.type == type && (type != LWI_BONE || i.owner == owner);
}

LWItemID HostAccess::first(LWItemType type, LWItemID owner) {
    if (Scene* s = scene()) {
        for (const Item& i : s->items) {
            if (sameList(i, type, owner)) {
                return i.id;
            }
        }
    }
    return 0;
}

LWItemID HostAccess::next(LWItemID id) {
    Scene* s = scene();
    const Item* from = item(id);
    if (from == nullptr) {
        return 0;
    }
    // The search cannot run off the end, because item(id) has just found this handle; the step
    // past it below depends on that.
    auto it = std::find_if(s->items.begin(), s->items.end(), [id](const Item& i) { return i.id == id; });
    for (++it; it != s->items.end(); ++it) {
        // Type and owner come from the starting item, so the walk stays in the list that first
        // began.
        if (sameList(*it, from->type, from->owner)) {
            return it->id;
        }
    }
    return 0;
}

LWItemID HostAccess::childAfter(LWItemID parent, LWItemID child) {
    Scene* s = scene();
    // Parent 0 is valid and matches items at the top level, but any other parent must exist.
    if (s == nullptr || (parent != 0 && item(parent) == nullptr)) {
        return 0;
    }
    auto it = s->items.begin();
    if (child != 0) {
        it = std::find_if(s->items.begin(), s->items.end(), [child](const Item& i) { return i.id == child; });
        // Must come before the increment below, since stepping past the end iterator is undefined.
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

LWItemID HostAccess::firstChild(LWItemID parent) {
    return childAfter(parent, 0);
}

LWItemID HostAccess::nextChild(LWItemID parent, LWItemID child) {
    // Child 0 is refused here, because childAfter would take it as a request for the first child
    // and a finished walk would start again.
    return child ? childAfter(parent, child) : 0;
}

LWItemID HostAccess::parent(LWItemID id) {
    Item* i = item(id);
    return i ? i->parent : 0;
}

LWItemID HostAccess::goal(LWItemID id) {
    Item* i = item(id);
    return i ? i->goal : 0;
}

LWItemType HostAccess::type(LWItemID id) {
    Item* i = item(id);
    return i ? i->type : LWI_NONE;
}

const char* HostAccess::name(LWItemID id) {
    Item* i = item(id);
    return i ? i->name.c_str() : nullptr;
}

void HostAccess::param(LWItemID id, LWItemParam which, LWTime t, LWDVector out) {
    Item* i = item(id);
    if (i == nullptr) {
        return;
    }
    // Position, rotation and scaling are evaluated from the item's motion at time t; the pivot
    // cases below read stored values and ignore t.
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
    case LWIP_RIGHT:
        // The rows of the world frame are right, up, forward and position, in this order, so the
        // index must match the case.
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

LWChanGroupID HostAccess::chanGroup(LWItemID id) {
    Item* i = item(id);
    return i ? i->channelGroup : 0;
}

const char* HostAccess::server(LWItemID id, const char* className, int index) {
    Item* i = item(id);
    if (i == nullptr || className == nullptr) {
        return nullptr;
    }
    int n = 0;
    for (const Server& s : i->servers) {
        // The count rises only when the class matches, because && stops early. With servers A, B,
        // A, asking for A at index 2 gives the third entry; index 0 or below matches nothing and
        // ends in null.
        if (s.className == className && ++n == index) {
            return s.name.c_str();
        }
    }
    return nullptr;
}

void HostAccess::controller(LWItemID id, LWItemParam which, int types[3]) {
    Item* i = item(id);
    if (i == nullptr) {
        return;
    }
    // Parameters without controllers of their own leave these zeros, so types is written for every
    // known item.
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

unsigned int HostAccess::flags(LWItemID id) {
    Item* i = item(id);
    return i ? i->flags : 0;
}

// ---- "LW Object Info 4"

const char* HostAccess::filename(LWItemID id) {
    Item* o = object(id);
    return o ? o->fileName.c_str() : nullptr;
}

int HostAccess::numPoints(LWItemID id) {
    Item* o = object(id);
    return o ? static_cast<int>(scene()->shownGeometry(*o).points.size()) : 0;
}

int HostAccess::numPolygons(LWItemID id) {
    Item* o = object(id);
    return o ? static_cast<int>(scene()->shownGeometry(*o).polygons.size()) : 0;
}

double HostAccess::dissolve(LWItemID id, LWTime t) {
    Item* o = object(id);
    return o ? scene()->evaluateEnvelope(o->dissolve, t) : 0.0;
}

LWItemID HostAccess::boneSource(LWItemID id) {
    Item* o = object(id);
    if (o == nullptr) {
        return 0;
    }
    // An object without a separate bone source is its own source, so a known object does not
    // answer 0.
    return o->boneSource ? o->boneSource : o->id;
}

// ---- "LW Bone Info 3"

void HostAccess::restParam(LWItemID id, LWItemParam which, LWDVector out) {
    Item* b = bone(id);
    if (b == nullptr) {
        return;
    }
    if (which == LWIP_POSITION) {
        copy(b->restPosition, out);
    } else if (which == LWIP_ROTATION) {
        copy(b->restRotation, out);
    } else {
        // Other parameters overwrite out with a default vector; only an unknown bone leaves it
        // untouched.
        copy({}, out);
    }
}

double HostAccess::restLength(LWItemID id) {
    Item* b = bone(id);
    return b ? b->restLength : 0.0;
}

const char* HostAccess::weightMap(LWItemID id) {
    Item* b = bone(id);
    // An empty name is answered with null, so the caller can tell a bone without a weight map by
    // the pointer alone.
    return b && !b->weightMap.empty() ? b->weightMap.c_str() : nullptr;
}

} // namespace headless
