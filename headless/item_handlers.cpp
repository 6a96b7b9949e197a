// Custom objects and object replacements applied to items: applying them,
// drawing custom objects for a view, evaluating replacements before an
// object's geometry is read, and the instance calls every item handler has.
#include "headless/host.h"

#include <algorithm>

namespace headless {

namespace {

// The instance calls shared by the item handler classes.
struct InstanceCalls {
    // Borrowed: the server's own handler object holds the instance, so this pointer is good only
    // while that object lives.
    void* instance = nullptr;
    LWError (*copy)(void*, void*) = nullptr;
    LWError (*load)(void*, const LWLoadState*) = nullptr;
    LWError (*save)(void*, const LWSaveState*) = nullptr;
};

template <typename T> InstanceCalls callsOf(const T& h) {
    return {h.instance, h.handler.copy, h.handler.load, h.handler.save};
}

// Takes the first handler present, in the order motion, custom object, replacement. A server with
// none of them yields an all-null set, which the callers below treat as having nothing to call.
InstanceCalls callsOf(const Server& s) {
    if (s.motion) {
        return callsOf(*s.motion);
    }
    if (s.customObject) {
        return callsOf(*s.customObject);
    }
    if (s.replacement) {
        return callsOf(*s.replacement);
    }
    return {};
}

// Everything one drawing gets through its access.
struct Drawing {
    std::vector<Drawn> items;
    std::array<float, 4> colour{1, 1, 1, 1};

    // The data pointer is the one drawCustomObjects puts into the access, so it must point to a
    // live Drawing for as long as a handler draws.
    static Drawing& of(void* data) { return *static_cast<Drawing*>(data); }
    static std::array<double, 3> vec(const double v[3]) { return {v[0], v[1], v[2]}; }

    static void setColor(void* data, const float rgba[4]) {
        std::copy(rgba, rgba + 4, of(data).colour.begin());
    }
    static void point(void* data, const double at[3], int csys) {
        // The colour is copied into the item as it is drawn, so a later setColor changes only what
        // follows. Line and text work the same way.
        Drawn d{Drawn::Kind::Point, vec(at), {}, "", LWJUST_LEFT, csys, of(data).colour};
        of(data).items.push_back(std::move(d));
    }
    static void line(void* data, const double from[3], const double to[3], int csys) {
        Drawn d{Drawn::Kind::Line, vec(from), vec(to), "", LWJUST_LEFT, csys, of(data).colour};
        of(data).items.push_back(std::move(d));
    }
    static void text(void* data, const double at[3], const char* s, int justification, int csys) {
        // A null string is stored as empty text, since building a std::string from null is
        // undefined.
        Drawn d{Drawn::Kind::Text, vec(at), {}, s ? s : "", justification, csys, of(data).colour};
        of(data).items.push_back(std::move(d));
    }
};

} // namespace

// Activates the handler, creates its instance for the item, and stores the result in the server
// only when both succeed. On failure the server keeps whatever handler it had, and the new object
// is dropped with the local pointer.
bool Host::applyItemHandler(LWItemID item, const Activation& activation, Server& applied) {
    auto apply = [&](auto& instance) {
        auto& h = instance->handler;
        if (const int result = activation(&h); result != AFUNC_OK) {
            // The activation function may have filled in destroy before refusing. No instance was
            // created, so the call is cleared before the handler object goes away.
            h.destroy = nullptr;
            accepted(activationRefused(applied.className, applied.name, result).c_str());
            return false;
        }
        return createInstance(h, item, instance->instance);
    };
    if (applied.className == LWCLASS_CUSTOM_OBJ_HANDLER) {
        auto instance = std::make_shared<CustomObjectInstance>();
        if (!apply(instance)) {
            return false;
        }
        applied.customObject = std::move(instance);
        return true;
    }
    if (applied.className == LWCLASS_OBJ_REPLACEMENT_HANDLER) {
        // Checked before activation, so a plug-in is never started for an item that is not an
        // object.
        if (scene_.item(item).type != LWI_OBJECT) {
            return false;
        }
        auto instance = std::make_shared<ReplacementInstance>();
        if (!apply(instance)) {
            return false;
        }
        applied.replacement = std::move(instance);
        return true;
    }
    return false; // not a class applied to items
}

// The index counts only servers of the given class, from zero. The pointer returned leads into the
// item's own list, so adding or removing servers can invalidate it.
Server* Host::itemServer(LWItemID item, const std::string& className, int index) {
    Item* i = scene_.find(item);
    if (i == nullptr || index < 0) {
        return nullptr;
    }
    for (Server& s : i->servers) {
        // The class test comes first, so index drops only on a match. With classes A, B, A and
        // index 1 for A, the first A lowers it to 0, B leaves it alone, and the second A is
        // returned.
        if (s.className == className && index-- == 0) {
            return &s;
        }
    }
    return nullptr;
}

bool Host::copyItemServer(const std::string& className, LWItemID to, int toIndex, LWItemID from,
                          int fromIndex) {
    Server* target = itemServer(to, className, toIndex);
    Server* source = itemServer(from, className, fromIndex);
    // Instance data has a layout known only to its plug-in, so a copy is made only between servers
    // of the same name. The shared className already guarantees the same class.
    if (target == nullptr || source == nullptr || target->name != source->name) {
        return false;
    }
    const InstanceCalls t = callsOf(*target);
    // The target's copy function is used, with the target instance first and the source second. A
    // handler without one counts as success, with nothing copied.
    return !t.copy || accepted(t.copy(t.instance, callsOf(*source).instance));
}

bool Host::saveItemServer(LWItemID item, const std::string& className, int index, const LWSaveState* state) {
    Server* s = itemServer(item, className, index);
    if (s == nullptr) {
        return false;
    }
    const InstanceCalls c = callsOf(*s);
    // True also when the handler has no save call, in which case nothing is written to the state.
    return !c.save || accepted(c.save(c.instance, state));
}

bool Host::loadItemServer(LWItemID item, const std::string& className, int index, const LWLoadState* state) {
    Server* s = itemServer(item, className, index);
    if (s == nullptr) {
        return false;
    }
    const InstanceCalls c = callsOf(*s);
    // As with saving, a missing load call is a success and leaves the instance as it was.
    return !c.load || accepted(c.load(c.instance, state));
}

// Runs each custom object through init, newTime, evaluate and cleanup, and returns what they drew
// in server order. Calls the handler leaves null are skipped, and an unknown item gives an empty
// list.
std::vector<Drawn> Host::drawCustomObjects(LWItemID item, int view) {
    Drawing drawing;
    const Item* i = scene_.find(item);
    if (i == nullptr) {
        return {};
    }
    const LWFrame frame = scene_.timing.currentFrame;
    // A copy: drawing may change the item's servers.
    const std::vector<Server> servers = i->servers;
    for (const Server& s : servers) {
        // The copied servers share ownership of their instances, so this pointer stays valid even
        // if a handler removes its own server while drawing.
        const CustomObjectInstance* c = s.customObject.get();
        if (c == nullptr) {
            continue;
        }
        const LWCustomObjHandler& h = c->handler;
        // A refused init skips the whole handler, cleanup included. Once init has passed, cleanup
        // runs even if newTime refuses.
        if (h.init && !accepted(h.init(c->instance, LWINIT_PREVIEW))) {
            continue;
        }
        if (!h.newTime || accepted(h.newTime(c->instance, frame, scene_.timeOf(frame)))) {
            const LWCustomObjAccess access{view,           &drawing,      Drawing::setColor,
                                           Drawing::point, Drawing::line, Drawing::text};
            if (h.evaluate) {
                h.evaluate(c->instance, &access);
            }
        }
        if (h.cleanup) {
            h.cleanup(c->instance);
        }
    }
    // The explicit move is needed because a member of a local variable is not moved automatically
    // on return.
    return std::move(drawing.items);
}

// Lets each replacement handler choose a file in turn, each one seeing the choice left by those
// before it. With file a.lwo, a first handler may switch to a loaded b.lwo; a second is then given
// b.lwo, and if it asks for a.lwo the replacement is cleared and a.lwo is returned. The choice
// stays in replacedBy, so the next evaluation starts from it.
std::string Host::evaluateReplacements(LWItemID object) {
    Item* o = scene_.find(object);
    if (o == nullptr || o->type != LWI_OBJECT) {
        return "";
    }
    const LWFrame frame = scene_.timing.currentFrame;
    const std::vector<Server> servers = o->servers;
    for (const Server& s : servers) {
        const ReplacementInstance* r = s.replacement.get();
        if (r == nullptr || r->handler.evaluate == nullptr) {
            continue;
        }
        // A copy, because the access lends out its characters during the call and the handler may
        // change the item meanwhile.
        const std::string current = o->replacedBy.empty() ? o->fileName : o->replacedBy;
        LWObjReplacementAccess access{object, frame, scene_.timeOf(frame), current.c_str(), nullptr};
        r->handler.evaluate(r->instance, &access);
        o = scene_.find(object); // the handler may have changed the scene
        if (o == nullptr || access.newFilename == nullptr || current == access.newFilename) {
            continue;
        }
        const std::string wanted = access.newFilename;
        // Going back to the object's own file is stored as no replacement, so an empty replacedBy
        // always means fileName is in use. A name not among the scene's object files is ignored
        // and the current choice stands.
        if (wanted == o->fileName) {
            o->replacedBy.clear();
        } else if (scene_.objectFiles.count(wanted) != 0) {
            o->replacedBy = wanted;
        }
    }
    if (o == nullptr) {
        return "";
    }
    return o->replacedBy.empty() ? o->fileName : o->replacedBy;
}

} // namespace headless
