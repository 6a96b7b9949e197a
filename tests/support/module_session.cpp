/*
 * Resets the module's process-wide state before and after a test, acquiring the host's services in
 * between.
 */
#include "support/module_session.h"

#include "headless/host.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"

namespace kestrel_test {

void resetModuleState() {
    moduleSaveSets().destroyAll();
    modulePreferences() = Preferences{};
    setMaterialKeyClock(nullptr);
    resetHostServices();
}

ModuleSession::ModuleSession() {
    // Comes first, since the reset would drop services already acquired.
    resetModuleState();
    m_acquired = acquireHostServices(headless::Host::global());
}

ModuleSession::~ModuleSession() {
    resetModuleState();
}

} // namespace kestrel_test
