// `--json --full`: the JSON summary with every value the file holds, so two
// exports can be compared with ordinary JSON tools: the geometry of each
// mesh, the rest transform of each node and every key of each sequence.
#pragma once

#include "file_info.h"

#include <nlohmann/json.hpp>

namespace kshinfo {

// shapeJson with the values added. Mesh lists that the summary counts
// (`vertices`, `normals`, `texCoords`, `indices`, `influences`) become the
// lists themselves, their counts moving to `vertexCount` and the like.
nlohmann::json shapeJsonFull(const ShapeFileInfo& shape);

// sequenceFileJson with the same values for each sequence: key times,
// member names and every key (a sequence file has no object states).
nlohmann::json sequenceFileJsonFull(const SequenceFileInfo& file);

} // namespace kshinfo
