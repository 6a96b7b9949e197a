#pragma once

#include "headless/host.h"
#include "host/services.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "support/host_helpers.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

// A fresh headless host whose services the module has acquired, and module
// settings back at their defaults: what the module sees in a new scene.
class SettingsHostTest : public ::testing::Test {
protected:
    static void resetModuleSettings() {
        moduleSaveSets().destroyAll();
        modulePreferences() = Preferences{};
    }

    const std::vector<headless::Message>& messages() const { return host.messages(); }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};
