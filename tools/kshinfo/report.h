#pragma once

#include "file_info.h"

#include <nlohmann/json.hpp>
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

// The readable summary printed without --json.
std::string shapeSummary(const ShapeFileInfo& shape);
std::string sequenceFileSummary(const SequenceFileInfo& file);

// The same content as one JSON document with stable key names.
nlohmann::json shapeJson(const ShapeFileInfo& shape);
nlohmann::json sequenceFileJson(const SequenceFileInfo& file);

} // namespace kshinfo
