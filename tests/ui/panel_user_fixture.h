// A fresh headless host whose services the module has acquired, one default
// save set, the material attributes shader ready to be attached to surfaces,
// and the exporter's panel opened the way the master interface opens it, for
// a user who works through a script of actions.
#pragma once

#include "headless/host.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"
#include "settings/node_list.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "support/host_helpers.h"
#include "support/module_session.h"
#include "ui/exporter_panel.h"
#include "ui/mesh_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

inline constexpr const char* kExporterTitle = "Kestrel Engine KSH Exporter [Build 06-07-04 By Pellworth]";

inline int activateAttributesShader(void* handler) {
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

class PanelUserTest : public ::testing::Test {
protected:
    PanelUserTest() {
        moduleSaveSets().create();
        host.registerShader(kMaterialAttributesServer, activateAttributesShader);
    }

    static CLWData& settings() { return *moduleSaveSets().active(); }

    // Opens the panel; the user works through `actions`, and the panel
    // closes when they run out.
    void run(std::vector<headless::Action> actions) {
        host.panels().script(std::move(actions));
        openExporterPanel();
    }

    // As run(), with `beforeOpen` called once the panel is built, for a host
    // that changes between building the panel and the user's first action.
    void runPrepared(const std::function<void()>& beforeOpen, std::vector<headless::Action> actions) {
        GlobalFunc* global = headless::Host::global();
        auto* pf = static_cast<const LWPanelFuncs*>(global(LWSVC_PANELS, LW_USE_TRANSIENT));
        auto* xpf = static_cast<const LWXPanelFuncs*>(global(LWSVC_XPANELS, LW_USE_TRANSIENT));
        const LWPanelID id = pf->create(kExporterTitle);
        CGUIMeshSelector selector;
        selector.build(&settings(), pf, xpf, id, 0, 0, 450, 200);
        beforeOpen();
        host.panels().script(std::move(actions));
        pf->open(id, PANF_BLOCKING | PANF_FRAME | PANF_NOBUTT);
        pf->destroy(id);
    }

    const headless::Panel& panel(const std::string& title = kExporterTitle) const {
        const headless::Panel* p = host.panels().panel(title);
        EXPECT_NE(p, nullptr) << title;
        static const headless::Panel none;
        return p ? *p : none;
    }
    // A control of the main panel (or of the panel titled `title`) as the
    // user last saw it.
    const headless::Control& control(const headless::Target& t,
                                     const std::string& title = kExporterTitle) const {
        const headless::Control* c = host.panels().control(panel(title), t);
        EXPECT_NE(c, nullptr) << t.label;
        static const headless::Control none;
        return c ? *c : none;
    }
    // A list's rows as they were drawn last.
    const headless::Table& rows(const headless::Target& list) const { return control(list).rows; }
    std::string shows(const headless::Target& t) const { return host.panels().choiceText(control(t)); }

    // A panel's size as the host gives it.
    static int width(const headless::Panel& p) {
        int w = 0;
        for (const auto& c : p.controls)
            w = std::max(w, c->right());
        return p.fixedW >= 0 ? p.fixedW : w + headless::kLeft;
    }
    static int height(const headless::Panel& p) {
        int h = 0;
        for (const auto& c : p.controls)
            h = std::max(h, c->bottom());
        return p.fixedH >= 0 ? p.fixedH : h + headless::kTop;
    }

    // The actions the user could not do, as the host reported them.
    const std::vector<std::string>& refused() const { return host.panels().errors(); }
    bool wasRefused(const std::string& what) const {
        return std::any_of(refused().begin(), refused().end(),
                           [&](const std::string& e) { return e.find(what) != std::string::npos; });
    }

    // An object with one triangle, so the host reports polygons for it.
    LWItemID addMesh(const std::string& name) { return ::addMesh(scene, name, name + ".lwo"); }

    // A surface with the material attributes shader attached; IFL when asked.
    CLWESData& addShadedSurface(const std::string& name, bool ifl) {
        LWSurfaceID surface = scene.addSurface(name, "objects/ship.lwo");
        EXPECT_TRUE(host.applySurfaceShader(surface, kMaterialAttributesServer));
        auto& attributes = *static_cast<CLWESData*>(host.surfaceShader(surface, 0)->instance);
        attributes.IsIFL = ifl ? 1 : 0;
        return attributes;
    }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
};
