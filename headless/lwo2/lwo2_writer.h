// Writing the plain model as an LWO2 object file that the reader reads back
// into an equal model.
//
// Layout: one TAGS first, then per layer LAYR, one PNTS, BBOX and the vertex
// maps, then per run of polygons of one type a POLS followed at once by its
// polygon tags and its discontinuous maps; then envelopes, clips and
// surfaces. A model the file cannot hold (an index past its list, a value
// out of its range, a string with a NUL, a sub-chunk over 65535 bytes) is
// refused with a message naming the part of the model.
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace headless::lwo2 {

struct WriteResult {
    std::vector<uint8_t> bytes; // empty on error
    std::string error;
    bool ok() const { return error.empty(); }
};

WriteResult writeLwo2(const Object& object);
// Writes the file; answers the error, "" on success.
std::string writeLwo2File(const Object& object, const std::string& path);

} // namespace headless::lwo2
