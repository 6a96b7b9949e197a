// A fresh headless host whose services the module has acquired, a new scene
// with its one default save set, and ways to reach the exporter's panel as
// the user sees it.
#pragma once

#include "headless/host.h"
#include "host/services.h"
#include "settings/object_list.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "support/host_helpers.h"
#include "support/module_session.h"
#include "ui/exporter_panel.h"
#include "ui/mesh_selector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kMainTitle = "Kestrel Engine KSH Exporter [Build 06-07-04 By Pellworth]";

class MainPanelTest : public ::testing::Test {
protected:
    MainPanelTest() { moduleSaveSets().create(); }

    ~MainPanelTest() override { session.reset(); }

    static void resetModuleSettings() {
        moduleSaveSets().destroyAll();
        modulePreferences() = Preferences{};
    }

    static CLWData& active() { return *moduleSaveSets().active(); }

    // Opens the panel as the master interface does and lets the user work
    // through `actions`; the panel closes when they run out.
    void run(std::vector<headless::Action> actions) {
        host.panels().script(std::move(actions));
        openExporterPanel();
    }

    // The last main panel made, and one of its controls.
    const headless::Panel& mainPanel() const {
        const headless::Panel* p = host.panels().panel(kMainTitle);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    const headless::Control& control(const headless::Target& t) const {
        const headless::Control* c = host.panels().control(mainPanel(), t);
        EXPECT_NE(c, nullptr) << t.label;
        static const headless::Control none;
        return c ? *c : none;
    }
    const headless::Control& tabs() const { return *host.panels().control(mainPanel(), TabChoiceControl); }

    // A panel built the way the interface builds it but kept alive, so that a
    // test can look at the settings between stretches of user actions.
    struct Session {
        const LWPanelFuncs* pf = nullptr;
        LWPanelID panel = 0;
        CGUIMeshSelector selector;
        ~Session() {
            if (panel)
                pf->destroy(panel);
        }
    };
    Session& openSession() {
        session = std::make_unique<Session>();
        session->pf =
            static_cast<const LWPanelFuncs*>(headless::Host::global()(LWSVC_PANELS, LW_USE_TRANSIENT));
        auto* xp =
            static_cast<const LWXPanelFuncs*>(headless::Host::global()(LWSVC_XPANELS, LW_USE_TRANSIENT));
        session->panel = session->pf->create(kMainTitle);
        refreshObjects(active());
        refreshNames(active());
        session->selector.build(&active(), session->pf, xp, session->panel, 0, 0, 450, 200);
        return *session;
    }
    // Runs `actions` on the session's panel; it closes when they run out.
    void work(std::vector<headless::Action> actions) {
        host.panels().script(std::move(actions));
        session->pf->open(session->panel, PANF_BLOCKING | PANF_FRAME | PANF_NOBUTT);
    }
    // Shows the session's panel without waiting, so that the test can act as
    // the host does between looks at the settings.
    void show() { session->pf->open(session->panel, 0); }
    void closeSession() { session->pf->close(session->panel); }
    // What the host does when the user sets a control: the value, then the
    // control's event with its user data.
    void userSets(LWControl* c, int value) {
        const LWPanelFuncs* pf = session->pf;
        lwCtlSetInt(pf, c, CTL_VALUE, value);
        LWCtlValue event = lwValueNone();
        LWCtlValue data = lwValueNone();
        pf->ctlGet(c, CTL_USEREVENT, &event);
        pf->ctlGet(c, CTL_USERDATA, &data);
        ASSERT_NE(event.u.event, nullptr);
        event.u.event(c, data.u.ptr);
    }
    void userTab(int tab) { userSets(session->selector.m_Main.tabs, tab); }

    std::vector<std::string> errors() const { return host.panels().errors(); }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
    headless::Scene& scene = host.scene();
    std::unique_ptr<Session> session;
};
