// A small software rasteriser over one viewport of a picture: triangles with
// a depth buffer and Gouraud shading, and lines with or without the depth
// test. A pixel is covered when its centre is inside the triangle. Lines are
// drawn over everything (wireframes and markers).
#pragma once

#include "picture/image.h"
#include "render/camera.h"

#include <vector>

namespace kshinfo::render {

struct ShadedPoint {
    ScreenPoint at;
    float light = 1; // the colour is scaled by this, 0 to 1
};

class Rasterizer {
public:
    // Draws into `view` of `image` only; the depth buffer starts empty.
    Rasterizer(picture::Image& image, const Viewport& view);

    void triangle(const ShadedPoint& a, const ShadedPoint& b, const ShadedPoint& c, picture::Rgb colour);
    // A line one pixel wide; the depth buffer is left as it is.
    void line(const ScreenPoint& a, const ScreenPoint& b, picture::Rgb colour);

private:
    bool inView(int x, int y) const;
    float& depthAt(int x, int y);

    picture::Image& m_image;
    Viewport m_view;
    std::vector<float> m_depth;
};

} // namespace kshinfo::render
