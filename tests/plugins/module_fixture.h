// The module as the host runs it: its plug-in file loaded into a fresh
// headless host for every test, so that no state of the module carries over
// from one test to the next (the file is unloaded with the host).
//
// Settings reach the module as a scene file holds them: written by the
// test's own copy of the settings code from save sets a test fills, and
// handed to the exporter's master handler as its stored data.
#pragma once

#include "headless/host.h"
#include "headless/state.h"
#include "host/services.h"
#include "settings/object_list.h"
#include "settings/persistence.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "settings/sequence_info.h"
#include "support/module_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

inline constexpr char kExporter[] = "KestrelKSHExporter";

class ModuleTest : public ::testing::Test {
protected:
    ModuleTest() { loaded = host.loadPlugin(KESTREL_MODULE_FILE); }

    void SetUp() override {
        ASSERT_TRUE(loaded) << (host.messages().empty() ? "" : host.messages().back().line1);
        host.clearRecords();
    }

    // Exporter data with the save sets `fill` makes from one default set,
    // written by the settings code itself (which first refreshes every set's
    // objects from the scene).
    std::string exporterData(const std::function<void(SaveSetList&)>& fill,
                             headless::Encoding encoding = headless::Encoding::Text) {
        const kestrel_test::ModuleSession module;
        SaveSetList& sets = moduleSaveSets();
        sets.create();
        fill(sets);
        headless::SaveStream out(encoding);
        saveSettings(out.state());
        return out.bytes();
    }

    // The scene read with this exporter data: its master added and loaded.
    void loadExporter(const std::string& data, headless::Encoding encoding = headless::Encoding::Text) {
        headless::LoadStream in(encoding, data);
        ASSERT_TRUE(host.loadMaster(kExporter, in.state()));
    }

    // What the exporter writes into the scene file.
    std::string savedExporter(headless::Encoding encoding = headless::Encoding::Text, int index = 0) {
        headless::SaveStream out(encoding);
        EXPECT_TRUE(host.saveMaster(index, out.state()));
        return out.bytes();
    }

    // The exporter's data read back by the test's copy of the settings code;
    // the save sets stay in that copy's list until the next call.
    SaveSetList& savedSaveSets() {
        const std::string data = savedExporter();
        resetHostServices();
        acquireHostServices(headless::Host::global());
        moduleSaveSets().destroyAll();
        moduleSaveSets().create();
        headless::LoadStream in(headless::Encoding::Text, data);
        loadSettings(in.state());
        resetHostServices();
        return moduleSaveSets();
    }

    ~ModuleTest() override { kestrel_test::resetModuleState(); }

    // An object with one polygon of `corners` points, so that the host
    // reports polygons for it.
    LWItemID addMesh(const std::string& name, const std::string& file = "", int corners = 3) {
        const LWItemID object = scene.addObject(name, file);
        std::vector<LWPntID> points;
        for (int i = 0; i < corners; ++i)
            points.push_back(scene.addPoint(object, static_cast<float>(i), static_cast<float>(i * i), 0));
        scene.addPolygon(object, points, "Default");
        return object;
    }

    headless::Host host;
    headless::Scene& scene = host.scene();
    bool loaded = false;
};
