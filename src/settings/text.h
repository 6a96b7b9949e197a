#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The settings keep their texts in std::string but honour the sizes of the
// fixed fields the scene data was designed around: a name holds at most 255
// characters, a file path at most 1023.
inline constexpr std::size_t kNameChars = 255;
inline constexpr std::size_t kPathChars = 1023;

// Stores at most `limit` characters of `value` in `field`.
void setText(std::string& field, std::string_view value, std::size_t limit);

inline void setName(std::string& field, std::string_view value) {
    setText(field, value, kNameChars);
}
inline void setPath(std::string& field, std::string_view value) {
    setText(field, value, kPathChars);
}

// Decimal text of a number, as shown beside it in the panel's lists.
std::string decimalText(std::int32_t value);
