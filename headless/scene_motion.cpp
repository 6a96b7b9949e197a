// The scene's motion: items' motion channels, envelopes and their keys,
// controllers, goals and what IK solves.
#include "headless/scene.h"

#include <stdexcept>

namespace headless {

namespace {

// Keeps an item's motion as keyed curves in the scene's channels, and evaluates them. Each item
// holds only envelope handles; every read or write looks the channel up again, so a channel that
// was removed is noticed. Setting a value leaves one key marked as held, and the first timed key
// clears it, which is how a constant turns into an animation. Controllers, goals and solved
// rotations sit on the item itself, and the solved angles are laid over the keyframed ones
// afterwards.
struct MotionChannel {
    const char* name;
    int type;
    double value; // the item's default
};

// The order within each table is the index order of the item's handle arrays, so entry 0 here
// belongs to position[0].
constexpr MotionChannel kPosition[3] = {{"Position.X", LWET_DISTANCE, 0.0},
                                        {"Position.Y", LWET_DISTANCE, 0.0},
                                        {"Position.Z", LWET_DISTANCE, 0.0}};
constexpr MotionChannel kRotation[3] = {
    {"Rotation.H", LWET_ANGLE, 0.0}, {"Rotation.P", LWET_ANGLE, 0.0}, {"Rotation.B", LWET_ANGLE, 0.0}};
// Scale defaults to 1, so an item without keys keeps its size.
constexpr MotionChannel kScale[3] = {
    {"Scale.X", LWET_PERCENT, 1.0}, {"Scale.Y", LWET_PERCENT, 1.0}, {"Scale.Z", LWET_PERCENT, 1.0}};
constexpr MotionChannel kDissolve = {"Dissolve", LWET_PERCENT, 0.0};

// Answers null for a parameter that has no channels of its own, such as a pivot or a world axis.
const std::array<LWEnvelopeID, 3>* motionOf(const Item& item, LWItemParam param) {
    switch (param) {
    case LWIP_POSITION:
        return &item.position;
    case LWIP_ROTATION:
        return &item.rotation;
    case LWIP_SCALING:
        return &item.scale;
    default:
        return nullptr;
    }
}

// Replaces all keys by a single new one with a fresh handle, so handles of the earlier keys are no
// longer found. The curve's behaviours before and after its keys stay as they were.
void hold(Scene& scene, Channel& c, double value) {
    c.curve.keys = {EnvelopeKey{scene.newHandle(), 0.0, value, LWENVSHAPE_LINEAR, {}}};
    c.heldValue = true;
}

// Drops a held value before the first timed key. After setPosition with x = 5, keying x = 8 at
// time 2 leaves one key, at time 2; without the clearing, the curve would still start from 5 at
// time 0.
void key(Scene& scene, Channel& c, double time, double value) {
    if (c.heldValue) {
        c.curve.keys.clear();
        c.heldValue = false;
    }
    scene.addKey(c.envelope, time, value, LWENVSHAPE_LINEAR);
}

} // namespace

// The item's channel group must be set before this runs, because the new channels are filed under
// it.
void Scene::addMotionChannels(Item& i) {
    auto add = [&](const MotionChannel& m) {
        const LWEnvelopeID id = addEnvelope(i.channelGroup, m.name, m.type);
        // Looks the channel up by its handle, because adding an envelope can move the channels in
        // memory.
        hold(*this, itemChannel(id), m.value);
        return id;
    };
    for (int k = 0; k < 3; ++k) {
        i.position[k] = add(kPosition[k]);
    }
    for (int k = 0; k < 3; ++k) {
        i.rotation[k] = add(kRotation[k]);
    }
    for (int k = 0; k < 3; ++k) {
        i.scale[k] = add(kScale[k]);
    }
    if (i.type == LWI_OBJECT) {
        i.dissolve = add(kDissolve);
    }
}

// Throws for a channel that has been removed, and for the dissolve of an item that is not an
// object, whose handle stays 0.
Channel& Scene::itemChannel(LWEnvelopeID envelope) {
    if (Channel* c = findEnvelope(envelope)) {
        return *c;
    }
    throw std::invalid_argument("headless scene: the item has no such motion channel");
}

// Discards earlier keys on all three channels.
void Scene::setPosition(LWItemID id, double x, double y, double z) {
    const auto channels = item(id).position;
    hold(*this, itemChannel(channels[0]), x);
    hold(*this, itemChannel(channels[1]), y);
    hold(*this, itemChannel(channels[2]), z);
}

void Scene::setRotation(LWItemID id, double h, double p, double b) {
    const auto channels = item(id).rotation;
    hold(*this, itemChannel(channels[0]), h);
    hold(*this, itemChannel(channels[1]), p);
    hold(*this, itemChannel(channels[2]), b);
}

void Scene::setScale(LWItemID id, double x, double y, double z) {
    const auto channels = item(id).scale;
    hold(*this, itemChannel(channels[0]), x);
    hold(*this, itemChannel(channels[1]), y);
    hold(*this, itemChannel(channels[2]), z);
}

void Scene::setDissolve(LWItemID id, double dissolve) {
    hold(*this, itemChannel(item(id).dissolve), dissolve);
}

// Each channel drops its own held value, so a channel keyed directly before keeps its keys.
void Scene::keyPosition(LWItemID id, double t, double x, double y, double z) {
    const auto channels = item(id).position;
    key(*this, itemChannel(channels[0]), t, x);
    key(*this, itemChannel(channels[1]), t, y);
    key(*this, itemChannel(channels[2]), t, z);
}

void Scene::keyRotation(LWItemID id, double t, double h, double p, double b) {
    const auto channels = item(id).rotation;
    key(*this, itemChannel(channels[0]), t, h);
    key(*this, itemChannel(channels[1]), t, p);
    key(*this, itemChannel(channels[2]), t, b);
}

void Scene::keyScale(LWItemID id, double t, double x, double y, double z) {
    const auto channels = item(id).scale;
    key(*this, itemChannel(channels[0]), t, x);
    key(*this, itemChannel(channels[1]), t, y);
    key(*this, itemChannel(channels[2]), t, z);
}

void Scene::keyDissolve(LWItemID id, double t, double dissolve) {
    key(*this, itemChannel(item(id).dissolve), t, dissolve);
}

Envelope& Scene::motion(LWItemID id, const std::string& channelName) {
    // Called for its exception, so that an unknown item is reported as such and not as a missing
    // channel.
    item(id);
    Channel* c = findItemChannel(id, channelName);
    if (c == nullptr) {
        throw std::invalid_argument("headless scene: no channel " + channelName);
    }
    // Any key already there now counts as an ordinary one. A constant set earlier stays at time 0,
    // and a later keyPosition adds its key beside it instead of replacing it.
    c->heldValue = false;
    return c->curve;
}

LWEnvKeyID Scene::addKey(LWEnvelopeID envelope, double time, double value, int shape) {
    Channel* c = findEnvelope(envelope);
    if (c == nullptr) {
        throw std::invalid_argument("headless scene: unknown envelope");
    }
    EnvelopeKey& k = c->curve.keyAt(time, shape);
    // Handle 0 marks a key that was just made. A key already at that time keeps its handle and
    // takes only the new value.
    if (k.id == 0) {
        k.id = newHandle();
    }
    k.value = value;
    return k.id;
}

bool Scene::setKeyShape(LWEnvKeyID key, int shape, const std::array<double, 6>& params) {
    // Handle 0 is refused up front, because keys put into a curve directly may still carry it.
    if (key == 0 || shape < LWENVSHAPE_TCB || shape > LWENVSHAPE_BEZIER2D) {
        return false;
    }
    // Key handles are unique in the scene but not indexed, so this walks every channel.
    for (Channel& c : channels) {
        for (EnvelopeKey& k : c.curve.keys) {
            if (k.id == key) {
                k.shape = shape;
                k.params = params;
                return true;
            }
        }
    }
    return false;
}

double Scene::evaluateEnvelope(LWEnvelopeID envelope, double time) const {
    // The cast is needed because findEnvelope has no const form; the curve itself is only read.
    const Channel* c = const_cast<Scene*>(this)->findEnvelope(envelope);
    return c ? evaluate(c->curve, time, envelopeRules) : 0.0;
}

Vec3 Scene::evaluateMotion(LWItemID id, LWItemParam param, double time) const {
    const Item* i = find(id);
    const auto* channels = i ? motionOf(*i, param) : nullptr;
    // An unknown item or parameter gives three zeros, for scaling too. The value for a missing
    // channel below applies only when the item exists.
    if (channels == nullptr) {
        return {};
    }
    const double absent = param == LWIP_SCALING ? 1.0 : 0.0;
    Vec3 v;
    for (int k = 0; k < 3; ++k) {
        const Channel* c = const_cast<Scene*>(this)->findEnvelope((*channels)[k]);
        v[k] = c ? evaluate(c->curve, time, envelopeRules) : absent;
    }
    return v;
}

void Scene::setControllers(LWItemID id, LWItemParam param, int first, int second, int third) {
    Item& i = item(id);
    std::array<int, 3>* controllers = param == LWIP_POSITION   ? &i.positionControllers
                                      : param == LWIP_ROTATION ? &i.rotationControllers
                                      : param == LWIP_SCALING  ? &i.scaleControllers
                                                               : nullptr;
    // Checked before anything is written, so a wrong parameter changes no controllers.
    if (controllers == nullptr) {
        throw std::invalid_argument("headless scene: controllers belong to position, rotation and scaling");
    }
    *controllers = {first, second, third};
}

void Scene::setGoal(LWItemID id, LWItemID goal, bool matchOrientation) {
    Item& i = item(id);
    // The goal is looked up for its exception before the item changes.
    if (goal != 0) {
        item(goal);
    }
    i.goal = goal;
    // The orientation flag needs a goal: clearing the goal clears the flag as well, whatever
    // matchOrientation says.
    i.flags = matchOrientation && goal != 0 ? i.flags | LWITEMF_GOAL_ORIENT : i.flags & ~LWITEMF_GOAL_ORIENT;
}

void Scene::setSolvedRotation(LWItemID id, LWFrame frame, const Vec3& hpb) {
    // A second solution for the same frame replaces the first.
    item(id).solvedRotations[frame] = hpb;
}

Vec3 Scene::rotationAfterIK(LWItemID id, LWFrame frame, const Vec3& keyframed) const {
    const Item* i = find(id);
    if (i == nullptr) {
        return keyframed;
    }
    // Only an exact frame counts; nothing is interpolated between solved frames.
    auto solved = i->solvedRotations.find(frame);
    if (solved == i->solvedRotations.end()) {
        return keyframed;
    }
    Vec3 out = keyframed;
    for (int k = 0; k < 3; ++k) {
        // With LWMC_IK on pitch alone, a solved (1, 2, 3) over a keyframed (0.1, 0.2, 0.3) gives
        // (0.1, 2, 0.3).
        if (i->rotationControllers[k] == LWMC_IK) {
            out[k] = solved->second[k];
        }
    }
    return out;
}

} // namespace headless
