// The material attributes shader's instances, as the host drives them: each
// instance is one CLWESData, created for the surface the shader is applied to.
#pragma once

#include "exporter_servers.h"
#include "lw_shader.h"

inline constexpr auto& kMaterialAttributesServer = kestrel_servers::kMaterialAttributes;
inline constexpr char kMaterialAttributesDescription[] = "KSH Exporter Material Attributes";

void* materialAttributesCreate(void* priv, LWSurfaceID context, LWError* error);
void materialAttributesDestroy(void* instance);
// The options only: the destination keeps its own key and its own surface,
// so each surface still has exactly one instance to be found by.
LWError materialAttributesCopy(void* to, void* from);
LWError materialAttributesLoad(void* instance, const LWLoadState* state);
LWError materialAttributesSave(void* instance, const LWSaveState* state);
const char* materialAttributesDescribe(void* instance);
// The render callbacks: the attributes only describe the exported material,
// so rendering asks nothing of them and they change no spot.
LWError materialAttributesInit(void* instance, int mode);
void materialAttributesCleanup(void* instance);
LWError materialAttributesNewTime(void* instance, LWFrame frame, LWTime time);
void materialAttributesEvaluate(void* instance, LWShaderAccess* access);
unsigned int materialAttributesFlags(void* instance);

// Fills the instance callbacks of the handler record, as the activation does.
void setMaterialAttributesCallbacks(LWShaderHandler& handler);
