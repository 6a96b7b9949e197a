// Objects made in code for the tests that need many polygons: one layer of
// points on a grid and polygons over them, all of surface "Default".
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <cstdint>

namespace lwo2test {

// `points` points on a 256-wide grid; polygon i has `corners` corners, the
// points i, i + 1, ... (modulo `points`), so three corners over points + 2
// points make a strip of triangles.
inline headless::lwo2::Object gridObject(int points, int polygons, int corners) {
    headless::lwo2::Object object;
    object.tags = {"Default"};
    headless::lwo2::Layer layer;
    for (int i = 0; i < points; ++i)
        layer.points.push_back({static_cast<float>(i % 256), static_cast<float>(i / 256), 0.0f});
    for (int i = 0; i < polygons; ++i) {
        headless::lwo2::Polygon polygon;
        for (int k = 0; k < corners; ++k)
            polygon.points.push_back(static_cast<uint32_t>((i + k) % points));
        polygon.surface = 0;
        layer.polygons.push_back(polygon);
    }
    object.layers.push_back(layer);
    headless::lwo2::Surface surface;
    surface.name = "Default";
    object.surfaces.push_back(surface);
    return object;
}

} // namespace lwo2test
