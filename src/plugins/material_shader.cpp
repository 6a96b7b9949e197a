#include "plugins/material_shader.h"

#include "plugins/material_attributes.h"

#include <new>

namespace {

CLWESData* attributes(void* instance) {
    return static_cast<CLWESData*>(instance);
}

} // namespace

void* materialAttributesCreate(void*, LWSurfaceID context, LWError*) {
    return new (std::nothrow) CLWESData(context);
}

void materialAttributesDestroy(void* instance) {
    delete attributes(instance);
}

LWError materialAttributesCopy(void* to, void* from) {
    if (to != nullptr && from != nullptr)
        attributes(to)->copyOptions(*attributes(from));
    return nullptr;
}

LWError materialAttributesLoad(void* instance, const LWLoadState* state) {
    if (instance != nullptr && state != nullptr)
        attributes(instance)->load(*state);
    return nullptr;
}

LWError materialAttributesSave(void* instance, const LWSaveState* state) {
    if (instance != nullptr && state != nullptr)
        attributes(instance)->save(*state);
    return nullptr;
}

const char* materialAttributesDescribe(void*) {
    return kMaterialAttributesDescription;
}

LWError materialAttributesInit(void*, int) {
    return nullptr;
}

void materialAttributesCleanup(void*) {}

LWError materialAttributesNewTime(void*, LWFrame, LWTime) {
    return nullptr;
}

void materialAttributesEvaluate(void*, LWShaderAccess*) {}

unsigned int materialAttributesFlags(void*) {
    return 0;
}

void setMaterialAttributesCallbacks(LWShaderHandler& handler) {
    handler.create = materialAttributesCreate;
    handler.destroy = materialAttributesDestroy;
    handler.copy = materialAttributesCopy;
    handler.load = materialAttributesLoad;
    handler.save = materialAttributesSave;
    handler.describe = materialAttributesDescribe;
    handler.init = materialAttributesInit;
    handler.cleanup = materialAttributesCleanup;
    handler.newTime = materialAttributesNewTime;
    handler.evaluate = materialAttributesEvaluate;
    handler.flags = materialAttributesFlags;
}
