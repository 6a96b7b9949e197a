// Shaders applied to surfaces: what applying a registered "ShaderHandler"
// server to a surface makes.
#pragma once

#include "lw_shader.h"

#include <string>

namespace headless {

// One application of a shader to a surface: the record its activation
// filled and the instance its create gave. Shared by the copies of the
// surface's shader list; the last one to go destroys the instance, so that
// removing the shader (or the scene) destroys it.
struct ShaderInstance {
    std::string name;
    LWShaderHandler handler{};
    void* instance = nullptr;

    ShaderInstance() = default;
    ShaderInstance(const ShaderInstance&) = delete;
    ShaderInstance& operator=(const ShaderInstance&) = delete;
    ~ShaderInstance();
};

} // namespace headless
