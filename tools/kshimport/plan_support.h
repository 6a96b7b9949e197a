// Small pieces the parts of the import plan share.
#pragma once

#include "file_info.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kshimport {

std::string lower(std::string s);

// A shape position (x, y, z) in the host's axes (x, z, y).
std::array<double, 3> hostPoint(const kshinfo::Point& p);

// Names go into the scene's lines: a control character would start a line
// of its own there, so each becomes "_" (and `notes` says so). A name longer
// than the exporter keeps is noted too.
std::string cleanName(const std::string& name, std::vector<std::string>& notes);

// The key the imported material attributes of a material carry, which
// sequences name their IFL materials by: the same from import to import.
std::array<std::int32_t, 2> materialAttributesKey(std::int32_t material);

} // namespace kshimport
