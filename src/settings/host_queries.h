#pragma once

#include "lw_types.h"

#include <string_view>

// Readers of host values through the module's acquired tables. They tolerate
// a missing table (a host other than Layout offers no item services) and
// answer as for an unknown item, so settings code never calls through null.
std::string_view itemName(LWItemID item);
LWItemID itemParent(LWItemID item);
LWItemType itemType(LWItemID item);
bool hasPolygons(LWItemID item);
