// Channels of item groups and free envelopes.
#include "headless/services/host_access.h"

#include <algorithm>
#include <array>

namespace headless {

// ---- "Channel Info 2" and "Animation Envelopes"

LWChannelID HostAccess::nextChannel(LWChanGroupID group, LWChannelID previous) {
    // The walk keeps no state between calls: it finds previous again each time and answers the
    // next channel of the same group. With ids 5, 7 and 9, where 7 belongs to another group,
    // previous 0 gives 5, 5 gives 9, and 9 gives 0.
    Scene* s = scene();
    if (s == nullptr || group == 0) {
        return 0;
    }
    bool after = previous == 0;
    for (const Channel& c : s->channels) {
        if (c.group != group) {
            continue;
        }
        if (after) {
            return c.id;
        }
        // If previous is unknown or of another group this never turns true, so the walk ends with
        // 0 instead of starting over.
        after = c.id == previous;
    }
    return 0;
}

Channel* HostAccess::channel(LWChannelID id) {
    return scene() ? scene()->findChannel(id) : nullptr;
}

Channel* HostAccess::envelope(LWEnvelopeID id) {
    return scene() ? scene()->findEnvelope(id) : nullptr;
}

const char* HostAccess::channelName(LWChannelID id) {
    Channel* c = channel(id);
    return c ? c->name.c_str() : nullptr;
}

LWChanGroupID HostAccess::channelParent(LWChannelID id) {
    Channel* c = channel(id);
    return c ? c->group : 0;
}

int HostAccess::channelType(LWChannelID id) {
    Channel* c = channel(id);
    return c ? c->type : 0;
}

double HostAccess::channelEvaluate(LWChannelID id, LWTime t) {
    Channel* c = channel(id);
    // A channel that was found proves there is a scene, so scene() needs no second check here.
    return c ? scene()->evaluateEnvelope(c->envelope, t) : 0.0;
}

LWEnvelopeID HostAccess::channelEnvelope(LWChannelID id) {
    Channel* c = channel(id);
    return c ? c->envelope : 0;
}

LWEnvelopeID HostAccess::createEnvelope(LWChanGroupID group, const char* envName, int envType) {
    Scene* s = scene();
    if (s == nullptr) {
        return 0;
    }
    // A nonzero group must belong to an item of the scene. Group 0 passes without a search and
    // makes a free envelope.
    if (group != 0 && std::none_of(s->items.begin(), s->items.end(),
                                   [group](const Item& i) { return i.channelGroup == group; })) {
        return 0;
    }
    return s->addEnvelope(group, text(envName), envType);
}

void HostAccess::destroyEnvelope(LWEnvelopeID id) {
    if (Scene* s = scene()) {
        s->removeEnvelope(id);
    }
}

double HostAccess::evaluateEnvelope(LWEnvelopeID id, LWTime t) {
    return scene() ? scene()->evaluateEnvelope(id, t) : 0.0;
}

LWEnvKeyID HostAccess::createKey(LWEnvelopeID id, LWTime t, double value) {
    return envelope(id) ? scene()->addKey(id, t, value) : 0;
}

int HostAccess::setKeyShape(LWEnvKeyID key, int shape, const double params[6]) {
    std::array<double, 6> p{};
    // Exactly six values are read from params; null stands for six zeros.
    if (params != nullptr) {
        std::copy(params, params + 6, p.begin());
    }
    return scene() && scene()->setKeyShape(key, shape, p) ? 1 : 0;
}

int HostAccess::setBehaviors(LWEnvelopeID id, int pre, int post) {
    Channel* c = envelope(id);
    // The range test relies on the behavior constants lying without gaps between these two.
    auto known = [](int b) { return b >= LWENVBEH_RESET && b <= LWENVBEH_LINEAR; };
    // Both values are checked before either is stored, so a bad post leaves pre as it was.
    if (c == nullptr || !known(pre) || !known(post)) {
        return 0;
    }
    c->curve.pre = pre;
    c->curve.post = post;
    return 1;
}

} // namespace headless
