#pragma once

#include "file_info.h"
#include "flag_names.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kshinfo {

// The readable summary printed without --json.
std::string shapeSummary(const ShapeFileInfo& shape);
std::string sequenceFileSummary(const SequenceFileInfo& file);

// The same content as one JSON document with stable key names.
nlohmann::json shapeJson(const ShapeFileInfo& shape);
nlohmann::json sequenceFileJson(const SequenceFileInfo& file);

} // namespace kshinfo
