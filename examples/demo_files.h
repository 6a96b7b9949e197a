// The demo as real files (examples/objects/*.lwo, examples/demo.lws), made
// by kestrel_demo_files from the demo scene built in code.
#pragma once

#include <cstdint>

namespace KestrelDemo {

// The time, in POSIX seconds, new material attributes take their key from
// while the files are made, so that they come out the same every time.
inline constexpr std::int64_t kFilesKeyTime = 1'700'000'000;

// The material key clock that reads that time.
inline std::int64_t filesKeyClock() {
    return kFilesKeyTime;
}

// The options of the sail's material attributes: additive transparency and
// an image-file list; every other option keeps its default.
inline constexpr std::int32_t kSailTransparencyType = 1; // additive
inline constexpr std::int32_t kSailIsIFL = 1;

} // namespace KestrelDemo
