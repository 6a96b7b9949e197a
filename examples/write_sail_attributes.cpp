// kestrel_demo_sail_attributes FILE: writes the sail's material attributes as
// the shader saves them for the host, in the host's binary encoding, for the
// demo that kshexport builds in (demo_exporter.cpp). The shader's own save
// function writes them, so the demo follows the shader's layout; the key is
// the one the demo's files carry (the host's system, the files' fixed time).
#include "base/safe_output.h"
#include "demo_files.h"
#include "headless/host.h"
#include "headless/state.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"

#include <iostream>
#include <string>

namespace {

int fail(const std::string& problem) {
    std::cerr << "kestrel_demo_sail_attributes: " << problem << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrel_demo_sail_attributes FILE\n";
        return 2;
    }
    setMaterialKeyClock(KestrelDemo::filesKeyClock);
    headless::Host host; // the system kshexport's host reports
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
        return fail("the module could not obtain the host's services");

    LWError error = nullptr;
    void* instance = materialAttributesCreate(nullptr, 0, &error);
    if (instance == nullptr)
        return fail(error != nullptr ? error : "the shader made no instance");
    auto& sail = *static_cast<CLWESData*>(instance);
    sail.TransparencyType = KestrelDemo::kSailTransparencyType;
    sail.IsIFL = KestrelDemo::kSailIsIFL;
    headless::SaveStream saved(headless::Encoding::Binary);
    error = materialAttributesSave(instance, saved.state());
    materialAttributesDestroy(instance);
    resetHostServices();
    setMaterialKeyClock(nullptr);
    if (error != nullptr)
        return fail(error);

    std::string problem;
    if (!base::writeFileSafely(argv[1], saved.bytes(), problem))
        return fail(problem);
    return 0;
}
