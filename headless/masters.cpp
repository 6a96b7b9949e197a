// Master handlers of the scene, the interfaces of every handler class, and
// telling handler instances about items that were renumbered or removed.
#include "headless/host.h"

#include <algorithm>
#include <map>

namespace headless {

// A code other than the two named ones reads as "it failed"; the number at the end still tells
// such codes apart.
std::string activationRefused(const std::string& className, const std::string& name, int result) {
    const char* why = result == AFUNC_BADVERSION  ? "it does not speak this host's version"
                      : result == AFUNC_BADGLOBAL ? "a service it needs is missing"
                                                  : "it failed";
    return "The " + className + " \"" + name + "\" could not be activated: " + why + " (" +
           std::to_string(result) + ").";
}

namespace {

// The old IDs of a change list, up to its ending 0.
bool mentions(const std::vector<LWItemID>& list, LWItemID id) {
    // The list is flat pairs of old and new ID, so the step of two compares old IDs only. In {5,
    // 6, 7, 0, 0, 0} the IDs 5 and 7 are mentioned and 6 is not.
    for (size_t i = 0; i + 1 < list.size() && list[i] != 0; i += 2) {
        if (list[i] == id) {
            return true;
        }
    }
    return false;
}

bool wants(LWUseItemsFunc* useItems, void* instance, LWItemID own, const std::vector<LWItemID>& list) {
    // Without a useItems callback a handler hears only about the item it sits on. Masters pass 0
    // for `own` and so hear nothing in that case.
    if (useItems == nullptr) {
        return own != 0 && mentions(list, own);
    }
    const LWItemID* used = useItems(instance);
    // LWITEM_ALL is a marker compared as a pointer, so it must be ruled out before the list is
    // walked. A null list uses no items.
    if (used == LWITEM_ALL) {
        return true;
    }
    for (; used != nullptr && *used != 0; ++used) {
        if (mentions(list, *used)) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string Host::interfaceClass(const std::string& handlerClass) {
    const std::string suffix = "Handler";
    // The length test comes first so that the subtraction below cannot wrap. "ItemHandler" gives
    // "ItemInterface"; a class without the suffix gives "".
    if (handlerClass.size() < suffix.size() ||
        handlerClass.compare(handlerClass.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    return handlerClass.substr(0, handlerClass.size() - suffix.size()) + "Interface";
}

int Host::activateInterface(const std::string& handlerClass, const std::string& name, void* instance,
                            LWInterface& ui) {
    auto registered = servers_.find({interfaceClass(handlerClass), name});
    if (registered == servers_.end()) {
        // Negative, so that openMasterOptions can tell a missing interface from an activation that
        // ran and failed.
        return -1;
    }
    ui = LWInterface{};
    ui.inst = instance;
    return registered->second(&ui);
}

bool Host::addMaster(const std::string& name) {
    auto registered = servers_.find({LWCLASS_MASTER_HANDLER, name});
    if (registered == servers_.end()) {
        accepted(("No master handler \"" + name + "\" is registered.").c_str());
        return false;
    }
    auto master = std::make_shared<MasterInstance>();
    master->name = name;
    LWMasterHandler& h = master->handler;
    h.type = LWMAST_SCENE;
    if (const int result = registered->second(&h); result != AFUNC_OK) {
        // A failed activation may already have filled in `destroy`, but there is no instance yet
        // for it to work on.
        h.destroy = nullptr;
        accepted(activationRefused(LWCLASS_MASTER_HANDLER, name, result).c_str());
        return false;
    }
    if (!createInstance(h, nullptr, master->instance)) {
        return false;
    }
    scene_.masters.push_back(std::move(master));
    return true;
}

// The pointer is borrowed: the scene's list owns the instance. Null for an index out of range is
// the check the other master methods build on.
MasterInstance* Host::master(int index) {
    if (index < 0 || index >= static_cast<int>(scene_.masters.size())) {
        return nullptr;
    }
    return scene_.masters[static_cast<size_t>(index)].get();
}

bool Host::removeMaster(int index) {
    if (master(index) == nullptr) {
        return false;
    }
    // Later masters move down one index. The instance itself lives on while an open options panel
    // or a running tellItemChanges still holds a copy of the pointer.
    scene_.masters.erase(scene_.masters.begin() + index);
    return true;
}

bool Host::loadMaster(const std::string& name, const LWLoadState* state) {
    if (!addMaster(name)) {
        return false;
    }
    // addMaster appends, so the new master is the last one. If its load reports an error the
    // result is false, but the master stays in the scene.
    MasterInstance& m = *scene_.masters.back();
    return !m.handler.load || accepted(m.handler.load(m.instance, state));
}

bool Host::saveMaster(int index, const LWSaveState* state) {
    MasterInstance* m = master(index);
    if (m == nullptr) {
        return false;
    }
    return !m->handler.save || accepted(m->handler.save(m->instance, state));
}

bool Host::openMasterOptions(int index) {
    // Kept alive while its panel runs, whatever the user does to the scene.
    const std::shared_ptr<MasterInstance> m =
        master(index) ? scene_.masters[static_cast<size_t>(index)] : nullptr;
    if (!m) {
        return false;
    }
    LWInterface ui{};
    const int result = activateInterface(LWCLASS_MASTER_HANDLER, m->name, m->instance, ui);
    if (result != AFUNC_OK) {
        // A handler without an interface (-1) is passed over quietly; only a failed activation is
        // reported.
        if (result >= 0) {
            accepted(activationRefused(LWCLASS_MASTER_INTERFACE, m->name, result).c_str());
        }
        return false;
    }
    return !ui.options || accepted(ui.options(ui.inst));
}

namespace {

// Everything the host keeps item IDs for besides the scene's items.
void moveSelection(std::vector<LWItemID>& selection,
                   const std::vector<std::pair<LWItemID, LWItemID>>& changes) {
    // Each selected ID is looked up once, so renumberings do not chain. With 6 to 0 and 7 to 6,
    // the selection {5, 6, 7} becomes {5, 6}: the old 6 is dropped and the old 7 takes its number.
    std::map<LWItemID, LWItemID> mapping(changes.begin(), changes.end());
    std::vector<LWItemID> moved;
    for (LWItemID id : selection) {
        auto it = mapping.find(id);
        const LWItemID now = it == mapping.end() ? id : it->second;
        if (now != 0) {
            moved.push_back(now);
        }
    }
    selection = std::move(moved);
}

std::vector<LWItemID> flattened(const std::vector<std::pair<LWItemID, LWItemID>>& changes) {
    std::vector<LWItemID> ids;
    for (const auto& [from, to] : changes) {
        ids.push_back(from);
        ids.push_back(to);
    }
    return ids;
}

} // namespace

std::vector<std::pair<LWItemID, LWItemID>> Host::removeItem(LWItemID item) {
    // The scene changes first and yields the changes, then the selection follows, and the handlers
    // are told last, so that they find both already up to date.
    const std::vector<std::pair<LWItemID, LWItemID>> changes = scene_.removeItem(item);
    moveSelection(selection_, changes);
    tellItemChanges(flattened(changes), true);
    return changes;
}

void Host::changeItemIDs(const std::vector<std::pair<LWItemID, LWItemID>>& changes) {
    scene_.changeItemIDs(changes);
    moveSelection(selection_, changes);
    tellItemChanges(flattened(changes), true);
}

void Host::reportItemChanges(const std::vector<LWItemID>& ids) {
    // The scene's items keep their IDs here, so no item has to be traced back to an earlier one.
    tellItemChanges(ids, false);
}

void Host::tellItemChanges(std::vector<LWItemID> list, bool sceneChanged) {
    // A closing pair of zeros ends the list for the loops here and for the handlers, also when
    // there were no changes.
    list.push_back(0);
    list.push_back(0);
    // Copies, because a handler may change the scene while it is told.
    const std::vector<std::shared_ptr<MasterInstance>> masters = scene_.masters;
    for (const auto& m : masters) {
        if (m->handler.changeID && wants(m->handler.useItems, m->instance, 0, list)) {
            m->handler.changeID(m->instance, list.data());
        }
    }
    // An item the scene renumbered is told under the ID it had.
    std::map<LWItemID, LWItemID> before;
    for (size_t i = 0; sceneChanged && i + 1 < list.size() && list[i] != 0; i += 2) {
        // Maps new IDs back to old ones. After 7 became 6, the item is found as 6 while the list
        // mentions 7, so its handler must be matched as 7. Removed items have no new ID to map
        // from.
        if (list[i + 1] != 0) {
            before[list[i + 1]] = list[i];
        }
    }
    // Collected before the first call, because a handler may change the item list; the shared
    // pointers keep the instances alive until all are told.
    std::vector<std::pair<LWItemID, std::shared_ptr<CustomObjectInstance>>> told;
    for (const Item& i : scene_.items) {
        auto it = before.find(i.id);
        for (const Server& s : i.servers) {
            if (s.customObject) {
                told.emplace_back(it == before.end() ? i.id : it->second, s.customObject);
            }
        }
    }
    for (const auto& [own, c] : told) {
        if (c->handler.changeID && wants(c->handler.useItems, c->instance, own, list)) {
            c->handler.changeID(c->instance, list.data());
        }
    }
}

} // namespace headless
