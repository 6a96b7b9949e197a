// Shaders on surfaces: applying, removing and copying them, and their data
// in the scene file.
#include "headless/host.h"

#include <stdexcept>

namespace headless {

ShaderInstance::~ShaderInstance() {
    if (handler.destroy) {
        handler.destroy(instance);
    }
}

// Registering a name again replaces the activation for later applications only; shaders already
// applied keep the handler record they were given.
void Host::registerShader(const std::string& name, Activation activation) {
    shaders_[name] = std::move(activation);
}

// The shader joins the surface's list only after both its activation and its create have
// succeeded, so a failed application leaves the list as it was.
bool Host::applySurfaceShader(LWSurfaceID surface, const std::string& name) {
    Surface& s = scene_.surface(surface);
    auto registered = shaders_.find(name);
    if (registered == shaders_.end()) {
        return false;
    }
    auto shader = std::make_shared<ShaderInstance>();
    shader->name = name;
    // Until create has answered there is no instance to destroy.
    LWShaderHandler& h = shader->handler;
    if (registered->second(&h) != AFUNC_OK) {
        // The activation may have filled in destroy before failing, and the destructor runs on
        // this return.
        h.destroy = nullptr;
        return false;
    }
    if (!createInstance(h, surface, shader->instance)) {
        return false;
    }
    s.shaders.push_back(std::move(shader));
    return true;
}

// The pointer is borrowed from the surface's list and dangles once the last list sharing the
// instance drops it. The methods below use the null result as their index check.
ShaderInstance* Host::surfaceShader(LWSurfaceID surface, int index) {
    Surface& s = scene_.surface(surface);
    if (index < 0 || index >= static_cast<int>(s.shaders.size())) {
        return nullptr;
    }
    return s.shaders[static_cast<size_t>(index)].get();
}

bool Host::removeSurfaceShader(LWSurfaceID surface, int index) {
    if (surfaceShader(surface, index) == nullptr) {
        return false;
    }
    auto& shaders = scene_.surface(surface).shaders;
    // This gives up one share; the instance is destroyed here only if no copied list still holds
    // it. Later shaders move down, so index 2 becomes 1 after removing 0.
    shaders.erase(shaders.begin() + index);
    return true;
}

// The names must match because the handler's copy receives two bare instance pointers and the
// target's handler interprets both. A handler without copy counts as success and leaves the target
// unchanged.
bool Host::copySurfaceShader(LWSurfaceID to, int toIndex, LWSurfaceID from, int fromIndex) {
    ShaderInstance* target = surfaceShader(to, toIndex);
    ShaderInstance* source = surfaceShader(from, fromIndex);
    if (target == nullptr || source == nullptr || target->name != source->name) {
        return false;
    }
    return !target->handler.copy || accepted(target->handler.copy(target->instance, source->instance));
}

bool Host::saveSurfaceShader(LWSurfaceID surface, int index, const LWSaveState* state) {
    ShaderInstance* shader = surfaceShader(surface, index);
    if (shader == nullptr) {
        return false;
    }
    return !shader->handler.save || accepted(shader->handler.save(shader->instance, state));
}

bool Host::loadSurfaceShader(LWSurfaceID surface, int index, const LWLoadState* state) {
    ShaderInstance* shader = surfaceShader(surface, index);
    if (shader == nullptr) {
        return false;
    }
    return !shader->handler.load || accepted(shader->handler.load(shader->instance, state));
}

// Handler callbacks answer null for success or an error text. The text is recorded here, so
// callers just pass the false on.
bool Host::accepted(const char* error) {
    if (error == nullptr) {
        return true;
    }
    Message m{Message::Kind::Error, "", error, ""};
    echoMessage(m);
    messages_.push_back(std::move(m));
    return false;
}

} // namespace headless
