// The scene, its timing and the interface's preview range, and the
// scene's vertex map names.
#include "headless/services/host_access.h"

#include <algorithm>

namespace headless {

// ---- scene, interface and time information

const Timing* HostAccess::timing() {
    // Null without a scene, which the frame getters below turn into 0.
    return scene() ? &scene()->timing : nullptr;
}

const char* HostAccess::sceneName() {
    return scene() ? scene()->name.c_str() : nullptr;
}

const char* HostAccess::sceneFile() {
    return scene() ? scene()->fileName.c_str() : nullptr;
}

double HostAccess::framesPerSecond() {
    return timing() ? timing()->framesPerSecond : 0.0;
}

LWFrame HostAccess::frameStart() {
    return timing() ? timing()->frameStart : 0;
}

LWFrame HostAccess::frameEnd() {
    return timing() ? timing()->frameEnd : 0;
}

LWFrame HostAccess::previewStart() {
    return timing() ? timing()->previewStart : 0;
}

LWFrame HostAccess::previewEnd() {
    return timing() ? timing()->previewEnd : 0;
}

LWFrame HostAccess::previewStep() {
    return timing() ? timing()->previewStep : 0;
}

LWTime HostAccess::time() {
    // Checking scene() is enough, because timing() is non-null whenever there is a scene.
    return scene() ? scene()->timeOf(timing()->currentFrame) : 0.0;
}

LWFrame HostAccess::frame() {
    return timing() ? timing()->currentFrame : 0;
}

// ---- "Scene Objects 4"

const VMapName* HostAccess::vmapAt(LWID type, int index) {
    // The index counts only entries of the asked type, in list order. If the types run A, B, A,
    // then index 1 of type A is the third entry, while index 1 of LWVMAP_ANY is the second.
    Scene* s = scene();
    if (s == nullptr || index < 0) {
        return nullptr;
    }
    for (const VMapName& v : s->vmapNames) {
        // The type is tested first, so index counts down on matching entries alone.
        if ((type == LWVMAP_ANY || v.type == type) && index-- == 0) {
            return &v;
        }
    }
    return nullptr;
}

// Uses the same type test as vmapAt(), so the indices from 0 to one less than this count are the
// ones that find an entry.
int HostAccess::numVMaps(LWID type) {
    Scene* s = scene();
    if (s == nullptr) {
        return 0;
    }
    return static_cast<int>(
        std::count_if(s->vmapNames.begin(), s->vmapNames.end(),
                      [type](const VMapName& v) { return type == LWVMAP_ANY || v.type == type; }));
}

const char* HostAccess::vmapName(LWID type, int index) {
    const VMapName* v = vmapAt(type, index);
    // The text belongs to the scene's entry and is not copied for the caller.
    return v ? v->name.c_str() : nullptr;
}

int HostAccess::vmapDim(LWID type, int index) {
    const VMapName* v = vmapAt(type, index);
    return v ? v->dimension : 0;
}

LWID HostAccess::vmapType(LWID type, int index) {
    const VMapName* v = vmapAt(type, index);
    // The entry's own type is returned, which tells entries apart when the caller asked for
    // LWVMAP_ANY.
    return v ? v->type : 0;
}

} // namespace headless
