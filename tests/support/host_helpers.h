// Small helpers for the tests that drive the headless host in process.
#pragma once

#include "headless/host.h"

#include <string>

namespace kestrel_test {

// The current host's service of that name, acquired as a transient one.
template <typename T> const T* service(const char* name) {
    return static_cast<const T*>(headless::Host::global()(name, LW_USE_TRANSIENT));
}

} // namespace kestrel_test

// An object with one triangle, so the host reports polygons for it.
inline LWItemID addMesh(headless::Scene& scene, const std::string& name, const std::string& fileName = "") {
    LWItemID object = scene.addObject(name, fileName);
    LWPntID a = scene.addPoint(object, 0, 0, 0);
    LWPntID b = scene.addPoint(object, 1, 0, 0);
    LWPntID c = scene.addPoint(object, 0, 1, 0);
    scene.addPolygon(object, {a, b, c}, "Default");
    return object;
}
