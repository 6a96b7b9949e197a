// The surfaces of one object file into the headless scene: their channels,
// the texture layers of each channel in evaluation order (the base layer
// first), the images of their clips and their shaders.
//
// A surface that names another as its source starts as a copy of it. A
// surface name the polygons use without a SURF chunk gets the host's
// defaults. Still clips become images, one per file name in the scene. A
// shader block is applied through the host's surface-shader functions and
// given its instance data through a binary load state, when a shader of that
// name is registered; else it is left out with a note.
#pragma once

#include "headless/files/object_loader.h"

namespace headless::files {

void addObjectSurfaces(Host& host, const lwo2::Object& object, const std::string& fileName, Notes& notes);

} // namespace headless::files
