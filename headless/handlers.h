// Instances of the handler classes a plug-in file brings besides item motion
// handlers and shaders: master handlers kept with the scene, and custom
// objects and object replacements applied to items.
#pragma once

#include "lw_custobj.h"
#include "lw_master.h"
#include "lw_objrep.h"

#include <array>
#include <string>

namespace headless {

// One handler record, the instance its create gave, and the destroy call
// when the last copy of the application goes.
template <typename Record> struct HandlerInstance {
    Record handler{};
    void* instance = nullptr;

    HandlerInstance() = default;
    HandlerInstance(const HandlerInstance&) = delete;
    HandlerInstance& operator=(const HandlerInstance&) = delete;
    ~HandlerInstance() {
        if (handler.destroy) {
            handler.destroy(instance);
        }
    }
};

using CustomObjectInstance = HandlerInstance<LWCustomObjHandler>;
using ReplacementInstance = HandlerInstance<LWObjReplacementHandler>;

// A master handler of the scene, with its server's name.
struct MasterInstance : HandlerInstance<LWMasterHandler> {
    std::string name;
};

// What a custom object drew through its access, in drawing order.
struct Drawn {
    enum class Kind { Point, Line, Text };
    Kind kind = Kind::Point;
    std::array<double, 3> position{};
    std::array<double, 3> end{}; // of a line
    std::string text;
    int justification = LWJUST_LEFT;
    int coordinates = LWCSYS_WORLD;          // LWCSYS_*
    std::array<float, 4> colour{1, 1, 1, 1}; // the last colour set before the call
};

// The error message of a server whose activation refused (its result).
std::string activationRefused(const std::string& className, const std::string& name, int result);

} // namespace headless
