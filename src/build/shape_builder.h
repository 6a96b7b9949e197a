// CLWShapeBuilder turns the scene and one save set into a KSH::Shape, phase
// by phase, reporting progress on the host's monitor (which the caller opens).
#pragma once

#include "build/build_state.h"
#include "build/finite_values.h"
#include "settings/clw_data.h"
#include "settings/preferences.h"
#include "shape/shape.h"

#include <string>

class CLWShapeBuilder {
public:
    // `prefs` are the module's preferences (the node list reads them from the
    // module itself).
    CLWShapeBuilder(CLWData& data, const Preferences& prefs);

    // Runs every phase once. False when the shape must not be written
    // (refusal() says why); the working lists of the settings are released
    // either way.
    bool build();

    const KSH::Shape& shape() const { return m_State.shape; }
    // Line 1 and 2 of the message for the user when build() answered false.
    const std::string& refusalLine1() const { return m_State.refusedLine1; }
    const std::string& refusalLine2() const { return m_State.refusedLine2; }

private:
    void addSubShape();
    void cleanUp();
    bool refuseNonFinite(const NonFinite& found);

    BuildState m_State;
};
