// The material attributes shader's servers: the handler, whose instances are
// the attributes of one surface each, and the interface that edits them.
#pragma once

#include "lw_types.h"

// The version of the host's shader records these servers fill; the host
// asks for it at activation and any other is refused.
inline constexpr int kMaterialShaderVersion = 4;

int activateMaterialAttributes(int version, GlobalFunc* global, void* local, void* serverData);
int activateMaterialAttributesInterface(int version, GlobalFunc* global, void* local, void* serverData);
