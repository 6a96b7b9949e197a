// The demo as real files (examples/objects/*.lwo, examples/demo.lws), made
// by kestrel_demo_files from the demo scene built in code.
#pragma once

#include <cstdint>

namespace KestrelDemo {

// The time, in POSIX seconds, new material attributes take their key from
// while the files are made, so that they come out the same every time.
inline constexpr std::int64_t kFilesKeyTime = 1'700'000'000;

} // namespace KestrelDemo
