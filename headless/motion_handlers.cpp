// Applying item motion handlers, and moving to a frame: every item's motion
// is evaluated as the host does it, keyframes first, then the handlers that
// run before IK, then IK, then the handlers that run after it, each group in
// the order the handlers were applied.
#include "headless/host.h"

#include <stdexcept>

namespace headless {

MotionInstance::~MotionInstance() {
    if (handler.destroy) {
        handler.destroy(instance);
    }
}

namespace {

// One item's motion at the frame being evaluated, as the handlers so far
// have left it.
struct Evaluation {
    const Scene* scene = nullptr;
    LWItemID item = 0;
    LWTime time = 0.0;
    Vec3 position{};
    Vec3 rotation{};
    Vec3 scale{};
};

Vec3* slot(Evaluation& e, LWItemParam param) {
    switch (param) {
    case LWIP_POSITION:
        return &e.position;
    case LWIP_ROTATION:
        return &e.rotation;
    case LWIP_SCALING:
        return &e.scale;
    default:
        return nullptr;
    }
}

void getParam(const LWItemMotionAccess* access, LWItemParam param, LWTime time, LWDVector value) {
    Evaluation& e = *static_cast<Evaluation*>(access->priv);
    Vec3 v{};
    if (const Vec3* s = slot(e, param)) {
        v = time == e.time ? *s : e.scene->evaluateMotion(e.item, param, time);
    }
    value[0] = v[0];
    value[1] = v[1];
    value[2] = v[2];
}

void setParam(const LWItemMotionAccess* access, LWItemParam param, const LWDVector value) {
    Evaluation& e = *static_cast<Evaluation*>(access->priv);
    if (Vec3* s = slot(e, param)) {
        *s = {value[0], value[1], value[2]};
    }
}

void runHandlers(const Scene& scene, std::vector<Evaluation>& motions, LWFrame frame, bool afterIK) {
    for (Evaluation& e : motions) {
        const Item* item = scene.find(e.item);
        if (item == nullptr) {
            continue;
        }
        // A copy, because a handler may apply or remove servers (or add
        // items) while it runs; an instance removed meanwhile lives until
        // the copy goes.
        const std::vector<Server> servers = item->servers;
        for (const Server& s : servers) {
            const MotionInstance* m = s.motion.get();
            if (m == nullptr || m->handler.evaluate == nullptr ||
                ((m->flags() & LWIMF_AFTERIK) != 0) != afterIK) {
                continue;
            }
            const LWItemMotionAccess access{e.item, frame, e.time, &e, getParam, setParam};
            m->handler.evaluate(m->instance, &access);
        }
    }
}

} // namespace

void Host::registerServer(const std::string& className, const std::string& name, Activation activation) {
    if (className == LWCLASS_SHADER_HANDLER) {
        registerShader(name, std::move(activation));
        return;
    }
    if (classVersion(className) < 0) {
        throw std::invalid_argument("headless host: no server of the class " + className +
                                    " can be registered");
    }
    servers_[{className, name}] = std::move(activation);
}

bool Host::applyServer(LWItemID item, const std::string& className, const std::string& name,
                       Server& applied) {
    applied = Server{className, name, nullptr};
    auto registered = servers_.find({className, name});
    if (registered == servers_.end()) {
        return true;
    }
    if (className != LWCLASS_ITEM_MOTION_HANDLER) {
        return applyItemHandler(item, registered->second, applied);
    }
    auto motion = std::make_shared<MotionInstance>();
    // Until create has answered there is no instance to destroy.
    LWItemMotionHandler& h = motion->handler;
    if (registered->second(&h) != AFUNC_OK) {
        h.destroy = nullptr;
        return false;
    }
    if (!createInstance(h, item, motion->instance)) {
        return false;
    }
    applied.motion = std::move(motion);
    return true;
}

void Host::moveToFrame(LWFrame frame) {
    scene_.timing.currentFrame = frame;
    const LWTime t = scene_.timeOf(frame);
    std::vector<Evaluation> motions;
    motions.reserve(scene_.items.size());
    for (const Item& i : scene_.items) {
        motions.push_back(Evaluation{&scene_, i.id, t, scene_.evaluateMotion(i.id, LWIP_POSITION, t),
                                     scene_.evaluateMotion(i.id, LWIP_ROTATION, t),
                                     scene_.evaluateMotion(i.id, LWIP_SCALING, t)});
    }
    runHandlers(scene_, motions, frame, false);
    for (Evaluation& e : motions) {
        e.rotation = scene_.rotationAfterIK(e.item, frame, e.rotation);
    }
    runHandlers(scene_, motions, frame, true);
}

} // namespace headless
