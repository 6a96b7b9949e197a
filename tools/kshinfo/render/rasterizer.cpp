/*
 * Fills triangles and draws lines inside one viewport of an image. The constructor cuts the
 * viewport down to the image and sizes the depth buffer from the result, which the pixel loops
 * then rely on for their bounds. Triangles test and update that buffer, so they can hide each
 * other in whatever order they come. Lines neither read nor write it, so a later triangle can
 * paint over a line; draw lines last if they must stay visible.
 */
#include "render/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kshinfo::render {
namespace {

bool finite(const ScreenPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.depth);
}

// Gives twice the signed area of a, b and (x, y): 0 on the line through a and b, with the sign
// telling the side. For a (0, 0), b (4, 0) and the point (0, 4) it is 16.
float edge(const ScreenPoint& a, const ScreenPoint& b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

std::uint8_t scaled(std::uint8_t channel, float light) {
    const float v = static_cast<float>(channel) * std::clamp(light, 0.0f, 1.0f) + 0.5f;
    return static_cast<std::uint8_t>(std::min(255.0f, v));
}

} // namespace

Rasterizer::Rasterizer(picture::Image& image, const Viewport& view) : m_image(image), m_view(view) {
    // The origin is clamped before the size because the size limit depends on it: in an image 100
    // wide, x 80 with width 50 leaves width 20.
    m_view.x = std::clamp(m_view.x, 0, image.width);
    m_view.y = std::clamp(m_view.y, 0, image.height);
    m_view.width = std::clamp(m_view.width, 0, image.width - m_view.x);
    m_view.height = std::clamp(m_view.height, 0, image.height - m_view.y);
    m_depth.assign(static_cast<std::size_t>(m_view.width) * static_cast<std::size_t>(m_view.height),
                   std::numeric_limits<float>::infinity());
}

bool Rasterizer::inView(int x, int y) const {
    return x >= m_view.x && y >= m_view.y && x < m_view.x + m_view.width && y < m_view.y + m_view.height;
}

float& Rasterizer::depthAt(int x, int y) {
    return m_depth[static_cast<std::size_t>(y - m_view.y) * static_cast<std::size_t>(m_view.width) +
                   static_cast<std::size_t>(x - m_view.x)];
}

void Rasterizer::triangle(const ShadedPoint& a, const ShadedPoint& b, const ShadedPoint& c,
                          picture::Rgb colour) {
    if (!finite(a.at) || !finite(b.at) || !finite(c.at)) {
        return;
    }
    const float area = edge(a.at, b.at, c.at.x, c.at.y);
    if (area == 0) {
        return;
    }
    // Clamps while still in float, because converting a float outside the range of int is
    // undefined.
    const auto clampedFloor = [](float v, int low, int high) {
        return static_cast<int>(std::clamp(std::floor(v), static_cast<float>(low), static_cast<float>(high)));
    };
    const int left = m_view.x, top = m_view.y;
    const int right = m_view.x + m_view.width - 1, bottom = m_view.y + m_view.height - 1;
    // An empty viewport gives right = left - 1, and std::clamp needs low <= high.
    if (right < left || bottom < top) {
        return;
    }
    const int x0 = clampedFloor(std::min({a.at.x, b.at.x, c.at.x}), left, right);
    const int x1 = clampedFloor(std::max({a.at.x, b.at.x, c.at.x}), left, right);
    const int y0 = clampedFloor(std::min({a.at.y, b.at.y, c.at.y}), top, bottom);
    const int y1 = clampedFloor(std::max({a.at.y, b.at.y, c.at.y}), top, bottom);
    const float inverse = 1.0f / area;
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            // Weights of a, b and c; all of one sign inside, whichever the winding.
            const float wa = edge(b.at, c.at, px, py) * inverse;
            const float wb = edge(c.at, a.at, px, py) * inverse;
            const float wc = edge(a.at, b.at, px, py) * inverse;
            // A weight of 0 counts as inside, so triangles sharing an edge leave no gap along it.
            if (wa < 0 || wb < 0 || wc < 0) {
                continue;
            }
            const float depth = wa * a.at.depth + wb * b.at.depth + wc * c.at.depth;
            float& stored = depthAt(x, y);
            // At equal depth the pixel drawn first stays. The negated form also rejects a NaN
            // depth.
            if (!(depth < stored)) {
                continue;
            }
            stored = depth;
            const float light = wa * a.light + wb * b.light + wc * c.light;
            m_image.set(x, y, {scaled(colour.r, light), scaled(colour.g, light), scaled(colour.b, light)});
        }
    }
}

void Rasterizer::line(const ScreenPoint& a, const ScreenPoint& b, picture::Rgb colour) {
    if (!finite(a) || !finite(b)) {
        return;
    }
    // Clip to the viewport first (Liang-Barsky), so that far points never
    // reach integer conversion.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float left = static_cast<float>(m_view.x), top = static_cast<float>(m_view.y);
    // Keeps the far end inside the last pixel: a right side at 100 becomes 99.999, which floors to
    // 99.
    const float right = static_cast<float>(m_view.x + m_view.width) - 0.001f;
    const float bottom = static_cast<float>(m_view.y + m_view.height) - 0.001f;
    // The point at t is inside side i when t * p[i] <= q[i].
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - left, right - a.x, a.y - top, bottom - a.y};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this side, so it is either wholly outside it or not limited by
        // it.
        if (p[i] == 0) {
            if (q[i] < 0) {
                return;
            }
            continue;
        }
        const float t = q[i] / p[i];
        // Negative p enters at t, positive p leaves. From x -10 to 30 with left at 0, p is -40 and
        // q is -10, so t0 becomes 0.25, which is x 0.
        if (p[i] < 0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
    }
    if (t0 > t1) {
        return;
    }
    const float ax = a.x + t0 * dx, ay = a.y + t0 * dy;
    const float bx = a.x + t1 * dx, by = a.y + t1 * dy;
    // One step per pixel along the longer axis leaves no gaps.
    const int steps = static_cast<int>(std::ceil(std::max(std::fabs(bx - ax), std::fabs(by - ay))));
    for (int i = 0; i <= steps; ++i) {
        const float t = steps > 0 ? static_cast<float>(i) / static_cast<float>(steps) : 0.0f;
        const int x = static_cast<int>(std::floor(ax + t * (bx - ax)));
        const int y = static_cast<int>(std::floor(ay + t * (by - ay)));
        if (inView(x, y)) {
            m_image.set(x, y, colour);
        }
    }
}

} // namespace kshinfo::render
