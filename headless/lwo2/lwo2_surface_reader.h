// Reading one SURF chunk: its channels, texture layers and shaders.
#pragma once

#include "headless/lwo2/lwo2_read_context.h"

namespace headless::lwo2 {

// `c` holds the SURF chunk's data. Sub-chunks it does not interpret are kept
// verbatim in Surface::extra, and blocks of an unknown kind are skipped with
// a note.
bool readSurface(ReadContext& context, Cursor& c, Surface& surface);

} // namespace headless::lwo2
