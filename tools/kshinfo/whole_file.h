// Reading a file whole, for the readers that take its bytes at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kshinfo {

// Appends the file's bytes; false with "cannot open/read PATH: why" in `error`.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

} // namespace kshinfo
