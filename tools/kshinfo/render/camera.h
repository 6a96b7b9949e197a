// The preview's fixed camera: an orthographic view from the front right and
// above (z up), scaled so that a box of the shape fills a viewport.
#pragma once

#include "render/render_math.h"

namespace kshinfo::render {

// A rectangle of the picture, in pixels.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
};

// Free pixels between the fitted box and the viewport's edges.
inline constexpr int kFitMargin = 8;

struct ScreenPoint {
    float x = 0, y = 0; // pixels of the picture; y grows downwards
    float depth = 0;    // grows away from the viewer
};

class ViewCamera {
public:
    // The camera that shows the box (min, max) as large as it fits inside
    // `view` less kFitMargin on every side, centred.
    static ViewCamera fit(Vec3 min, Vec3 max, const Viewport& view);

    ScreenPoint project(Vec3 p) const;
    // Unit vectors in shape space: towards the viewer, and the picture's up.
    Vec3 towardViewer() const { return -m_forward; }
    Vec3 screenUp() const { return m_up; }
    Vec3 screenRight() const { return m_right; }
    float pixelsPerUnit() const { return m_scale; }

private:
    ViewCamera();

    Vec3 m_right, m_up, m_forward;
    Vec3 m_target;
    float m_scale = 1;
    float m_centreX = 0, m_centreY = 0;
};

} // namespace kshinfo::render
