/*
 * Adapts the host's plain function callbacks to CLWESData objects. The instance calls go to the
 * owned_instance templates, which cast the host's untyped pointer back to CLWESData, while the
 * render calls are stubs with neutral results. setMaterialAttributesCallbacks writes them all into
 * the handler record, and from then on the host decides when each one runs.
 */
#include "plugins/material_shader.h"

#include "plugins/material_attributes.h"
#include "plugins/owned_instance.h"

// The object is allocated with a non-throwing new, so lack of memory for it gives the host a null
// instance; the error argument is left untouched.
void* materialAttributesCreate(void* priv, LWSurfaceID context, LWError* error) {
    return owned_instance::create<CLWESData>(priv, context, error);
}

void materialAttributesDestroy(void* instance) {
    owned_instance::destroy<CLWESData>(instance);
}

LWError materialAttributesCopy(void* to, void* from) {
    return owned_instance::copy<CLWESData, &CLWESData::copyOptions>(to, from);
}

// Reports success in every case: CLWESData::load returns nothing, so a stream that ends early is
// not passed on as an error.
LWError materialAttributesLoad(void* instance, const LWLoadState* state) {
    return owned_instance::load<CLWESData>(instance, state);
}

LWError materialAttributesSave(void* instance, const LWSaveState* state) {
    return owned_instance::save<CLWESData>(instance, state);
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
