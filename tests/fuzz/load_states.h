// The fuzz bytes as a handler's stored data: each input is read once through
// a binary load state and once through a text load state, the two encodings
// a host may hand a handler.
#pragma once

#include "headless/state.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

inline constexpr headless::Encoding kEncodings[] = {headless::Encoding::Binary, headless::Encoding::Text};

inline std::string bytesOf(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Values that went out through a save state and came back: equal, or both
// not a number (a text state keeps no NaN payload).
inline bool sameValue(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
inline bool sameValue(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace fuzz
