// An object file opened on its own, as a scene of its own: what the host
// shows when a user loads an object into an empty scene. Every layer becomes
// an object item placed at its pivot (so its points land where they were
// modelled), parented as the layers are.
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <string>

namespace headless::files {

// The text of a scene file that loads each layer of `object` from
// `objectPath` (written into the scene as it is given).
std::string sceneTextForObject(const lwo2::Object& object, const std::string& objectPath);

} // namespace headless::files
