// An object item of the headless scene as an LWO2 object, the inverse of
// ObjectLoader: its geometry as the file's one layer (its pivot the layer's),
// the surfaces of its file with the channels that differ from the host's
// defaults, their texture layers (ordinals made per channel in the layers'
// order) and shaders (each instance saved through a binary save state), and
// the images they show as still clips. Channels an object file has no place
// for (a texture on any other channel than those of a texture layer's CHAN,
// say) make an error rather than vanishing.
#pragma once

#include "headless/host.h"
#include "headless/lwo2/lwo2_model.h"

#include <string>

namespace headless::files {

struct SavedObject {
    lwo2::Object object;
    std::string error; // names the item and the part it could not save
    bool ok() const { return error.empty(); }
};

// Saving a shader instance needs the host, not only its scene.
SavedObject objectOf(Host& host, LWItemID item);

} // namespace headless::files
