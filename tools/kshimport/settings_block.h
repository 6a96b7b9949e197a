// The exporter's settings of the plan as the master handler's data in the
// scene: the stream the exporter itself saves (data version 17), written
// through a text save state as the host hands one to the master handler.
#pragma once

#include "headless/state.h"
#include "import_plan.h"

namespace kshimport {

// The items must be numbered (scene_text.h).
void saveSettings(const Plan& plan, headless::SaveStream& out);

} // namespace kshimport
