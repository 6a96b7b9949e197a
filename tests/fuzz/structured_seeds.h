// Seeds at the sizes where a reader's cost could outgrow its input: objects
// of many chained layers, many tiny polygons and many map records; scenes of
// many items (up to the item cap and one past it), a long object path,
// parents chained through every item, and long envelopes. Each stays under
// the largest input the fuzz runs give their target.
#pragma once

#include <string>
#include <vector>

struct StructuredSeed {
    std::string target; // "lwo2" or "lws"
    std::string name;
    std::string bytes;
};

std::vector<StructuredSeed> structuredSeeds();
