// The exporter's data in a scene: any stream of typed values, through both
// load states, into the module's preferences and save sets over the demo
// scene, then saved again as the host does when the scene is saved (which
// refreshes the loaded object records against the scene).
#include "headless/host.h"
#include "host/services.h"
#include "load_states.h"
#include "settings/persistence.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "support/demo_scene.h"

#include <cstdint>
#include <cstdlib>

namespace {

headless::Host& host() {
    static headless::Host* instance = [] {
        auto* h = new headless::Host;
        KestrelDemo::buildDemoScene(h->scene());
        if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
            std::abort();
        return h;
    }();
    return *instance;
}

void resetModule() {
    moduleSaveSets().destroyAll();
    modulePreferences() = Preferences{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    headless::Host& h = host();
    for (headless::Encoding encoding : fuzz::kEncodings) {
        // As a scene's master instance finds it right before its data is read.
        resetModule();
        moduleSaveSets().create();
        headless::LoadStream in(encoding, fuzz::bytesOf(data, size));
        loadSettings(in.state());
        headless::SaveStream out(encoding);
        saveSettings(out.state());
        h.clearRecords();
    }
    resetModule();
    return 0;
}
