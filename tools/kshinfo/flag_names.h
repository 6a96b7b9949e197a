// Flag words and codes of the two file formats decoded into names, as both
// the text and the JSON report show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kshinfo {

// Flag words decoded into names; bits without a known meaning are listed
// together as one hexadecimal "other 0x..." entry.
std::vector<std::string> materialFlagNames(std::uint32_t flags);
std::vector<std::string> meshFlagNames(std::uint32_t flags);
std::vector<std::string> sequenceFlagNames(std::uint32_t flags);
std::vector<std::string> triggerStateNames(std::uint32_t state);

std::string meshTypeName(std::int32_t type);

// A word as eight hexadecimal digits: "0x0000002A".
std::string hex(std::uint32_t value);

// Which scale keys a sequence's flags announce: "none", "uniform", "aligned"
// or "both".
std::string scaleList(std::uint32_t flags);

} // namespace kshinfo
