// The session the in-process fixtures share: whatever module-wide state one
// test leaves, the next one starts as a freshly loaded module does.
#include "support/module_session.h"

#include "headless/host.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::int64_t earlyClock() {
    return 5;
}

// What a careless test leaves behind: a save set, changed preferences, a
// fixed key clock and the service tables of a host that is gone.
void leaveStateBehind() {
    headless::Host gone;
    ASSERT_EQ(acquireHostServices(headless::Host::global()), AFUNC_OK);
    moduleSaveSets().create();
    modulePreferences().PolyPointType = 1;
    setMaterialKeyClock(earlyClock);
}

TEST(ModuleSession, StartsFromAFreshModuleAndLeavesOneBehind) {
    leaveStateBehind();
    {
        headless::Host host;
        host.setSystemId(0x00054321);
        const kestrel_test::ModuleSession module;
        EXPECT_EQ(module.acquired(), AFUNC_OK);
        EXPECT_EQ(moduleSaveSets().count(), 0);
        EXPECT_EQ(modulePreferences().PolyPointType, Preferences{}.PolyPointType);
        // The tables are this host's: a new key carries its system and not
        // the early clock's time.
        const CLWESData attributes;
        EXPECT_EQ(attributes.MaterialKey.SystemID, 0x00054321);
        EXPECT_NE(attributes.MaterialKey.CreationTime, 5);
        moduleSaveSets().create();
        modulePreferences().PolyPointType = 1;
        setMaterialKeyClock(earlyClock);
    }
    EXPECT_EQ(moduleSaveSets().count(), 0);
    EXPECT_EQ(modulePreferences().PolyPointType, Preferences{}.PolyPointType);
    EXPECT_EQ(hostServices().systemId, 0u) << "no tables of a host that is gone";
    const CLWESData after;
    EXPECT_NE(after.MaterialKey.CreationTime, 5) << "the system clock again";
}

} // namespace
