// Removing and renumbering items, and the geometry of object files that an
// object replacement makes an object show.
#include "headless/scene.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace headless {

namespace {

using Mapping = std::map<LWItemID, LWItemID>;

// Edits the scene as a whole: it removes items, gives items new IDs, and builds or chooses the
// geometry an object shows. Both ways of changing IDs first collect a mapping from old to new and
// then apply it to the item list in one pass, so two items can swap IDs without one change
// overwriting the other. An ID the mapping does not list passes through unchanged. Removal mends
// parents and channels before it renumbers, because those steps still find items by their old IDs.
LWItemID mapped(const Mapping& mapping, LWItemID id) {
    auto it = mapping.find(id);
    return it == mapping.end() ? id : it->second;
}

// Every reference an item holds to another.
void renumber(std::vector<Item>& items, const Mapping& mapping) {
    for (Item& i : items) {
        i.id = mapped(mapping, i.id);
        i.parent = mapped(mapping, i.parent);
        i.goal = mapped(mapping, i.goal);
        i.boneSource = mapped(mapping, i.boneSource);
        i.owner = mapped(mapping, i.owner);
    }
}

} // namespace

// The point starts undeformed: its base and deformed positions are the same.
LWPntID Scene::addPoint(Geometry& geometry, float x, float y, float z) {
    const LWPntID id = newHandle();
    geometry.points.push_back(Point{id, {x, y, z}, {x, y, z}});
    return id;
}

LWPolID Scene::addPolygon(Geometry& geometry, const std::vector<LWPntID>& points,
                          const std::string& surface) {
    // Points must belong to this same geometry. The check comes before a handle is drawn, so a
    // refused polygon leaves the scene as it was.
    for (LWPntID p : points) {
        if (std::none_of(geometry.points.begin(), geometry.points.end(),
                         [p](const Point& q) { return q.id == p; })) {
            throw std::invalid_argument("headless scene: unknown point");
        }
    }
    const LWPolID id = newHandle();
    geometry.addPolygon(id, points, surface);
    return id;
}

Geometry& Scene::shownGeometry(Item& object) {
    if (!object.replacedBy.empty()) {
        auto file = objectFiles.find(object.replacedBy);
        // A replacing file without an entry in objectFiles falls back to the object's own
        // geometry.
        if (file != objectFiles.end()) {
            return file->second;
        }
    }
    return object.geometry;
}

std::vector<std::pair<LWItemID, LWItemID>> Scene::removeItem(LWItemID id) {
    const Item& removed = item(id);
    std::set<LWItemID> gone{id};
    // Removing a bone takes no other item along; its child bones stay and move up to its parent.
    if (removed.type == LWI_OBJECT) {
        for (const Item& i : items) {
            if (i.owner == id) {
                gone.insert(i.id);
            }
        }
    }
    // Children that stay move up to the nearest ancestor that stays.
    auto keptAncestor = [&](LWItemID parent) {
        // It loops because a parent may be going too: for a light under a bone of the removed
        // object, it climbs from the bone to the object and on to the object's parent.
        while (parent != 0 && gone.count(parent) != 0) {
            parent = item(parent).parent;
        }
        return parent;
    };
    for (Item& i : items) {
        if (gone.count(i.id) == 0) {
            i.parent = keptAncestor(i.parent);
        }
    }
    std::vector<LWChanGroupID> groups;
    for (const Item& i : items) {
        if (gone.count(i.id) != 0) {
            groups.push_back(i.channelGroup);
        }
    }
    channels.erase(std::remove_if(channels.begin(), channels.end(),
                                  [&](const Channel& c) {
                                      // Group 0 marks free envelopes, which belong to no item and
                                      // therefore stay.
                                      return c.group != 0 &&
                                             std::find(groups.begin(), groups.end(), c.group) != groups.end();
                                  }),
                   channels.end());
    // Keeps the old IDs in their old order for the answer, since renumbering overwrites them in
    // the list.
    const std::vector<Item> before = items;
    items.erase(
        std::remove_if(items.begin(), items.end(), [&](const Item& i) { return gone.count(i.id) != 0; }),
        items.end());

    // The numbers a scene file gives: each kind counts its items in order,
    // bones per owner, with the owner's number in their low bits.
    Mapping mapping;
    uint32_t counts[4] = {0, 0, 0, 0};
    for (const Item& i : items) {
        if (i.type == LWI_OBJECT || i.type == LWI_LIGHT || i.type == LWI_CAMERA) {
            // The second remaining object gets 1 << 28 | 1, which is 0x10000001.
            const uint32_t kind = static_cast<uint32_t>(i.type) + 1;
            mapping[i.id] = kind << 28 | counts[i.type]++;
        }
    }
    // Bones need a second pass because their number contains the owner's new one. Their owner
    // field still holds the old ID here, which serves as the key for counting.
    std::map<LWItemID, uint32_t> bonesOf;
    for (const Item& i : items) {
        if (i.type == LWI_BONE) {
            // If object 0x10000002 becomes 0x10000001, its second bone becomes 0x40010001.
            const uint32_t ownerIndex = mapped(mapping, i.owner) & 0x0FFFFFFFu;
            mapping[i.id] = 0x40000000u | bonesOf[i.owner]++ << 16 | ownerIndex;
        }
    }
    renumber(items, mapping);
    // The counters follow the new numbering, so the next item added continues it without a gap.
    objectCount_ = counts[LWI_OBJECT];
    lightCount_ = counts[LWI_LIGHT];
    cameraCount_ = counts[LWI_CAMERA];

    std::vector<std::pair<LWItemID, LWItemID>> changes;
    for (const Item& i : before) {
        const LWItemID now = gone.count(i.id) != 0 ? 0 : mapped(mapping, i.id);
        if (now != i.id) {
            changes.emplace_back(i.id, now);
        }
    }
    return changes;
}

void Scene::changeItemIDs(const std::vector<std::pair<LWItemID, LWItemID>>& changes) {
    Mapping mapping;
    for (const auto& [from, to] : changes) {
        // Called for its exception on an unknown item.
        item(from);
        if (to == 0 || !mapping.emplace(from, to).second) {
            throw std::invalid_argument("headless scene: an item can move to one new ID only");
        }
    }
    // Compares the final IDs, so a swap passes, while a move onto the ID of an item that stays put
    // throws. Up to here nothing has changed, so a throw leaves the scene intact.
    std::set<LWItemID> ids;
    for (const Item& i : items) {
        if (!ids.insert(mapped(mapping, i.id)).second) {
            throw std::invalid_argument("headless scene: two items would have one ID");
        }
    }
    renumber(items, mapping);
}

} // namespace headless
