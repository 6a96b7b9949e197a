// The plan's items as the lines of a scene file (LWSC revision 5), without
// the exporter's block: that is put in by the scene writer afterwards.
#pragma once

#include "import_plan.h"

#include <string>

namespace kshimport {

// Gives every item its item number: objects in scene order, bones by their
// object and their place among its bones.
void numberItems(Plan& plan);

// The items must be numbered.
std::string sceneText(const Plan& plan);

} // namespace kshimport
