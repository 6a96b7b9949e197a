// Reading LWO2 object files into the plain model.
//
// Every byte is treated as hostile: a result is either an object or one
// error of the form "file: FORM.SURF.BLOK at byte 812: what is wrong", never
// an exception. What the reader understands but leaves out (polygon types
// other than FACE and PTCH, other polygon tags, non-still clips, unknown
// chunks) and what it repairs (out-of-range enumerations, a BBOX that
// disagrees with the points) is reported in `notes`, in the same form.
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace headless::lwo2 {

struct ReadResult {
    Object object; // empty on error
    std::string error;
    std::vector<std::string> notes;
    // The steps the checks across chunks took (layer parents followed):
    // linear in the layers, whatever their chains.
    size_t linkSteps = 0;
    bool ok() const { return error.empty(); }
};

// What one file may hold: points, polygons, corners and vertex map records
// (with their values) together, checked as they are read, before the arrays
// that keep them grow. The headless host takes no more for a whole scene.
constexpr size_t kMaxGeometry = size_t{1} << 24;
// A file's size: more than any file within kMaxGeometry needs (its points at
// 12 bytes each), checked after the first twelve bytes and before the file is
// read whole.
constexpr uint64_t kMaxFileSize = uint64_t{256} << 20;

// `fileName` only prefixes the messages.
ReadResult readLwo2(std::span<const uint8_t> bytes, std::string_view fileName);
ReadResult readLwo2File(const std::string& path);

} // namespace headless::lwo2
