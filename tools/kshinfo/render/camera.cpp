/*
 * Fixes the direction of view in the constructor, then measures a box along the camera's right and
 * up vectors to derive the scale and centre that project applies to each point. The three vectors
 * must be in place before the box is measured, since its extents on screen depend on them.
 */
#include "render/camera.h"

#include <algorithm>
#include <cmath>

namespace kshinfo::render {
namespace {

// Seen from 35 degrees right of the -y axis and 25 degrees above the ground.
constexpr float kAzimuth = 35.0f * 3.14159265f / 180.0f;
constexpr float kElevation = 25.0f * 3.14159265f / 180.0f;

} // namespace

ViewCamera::ViewCamera() {
    const Vec3 toViewer = {std::sin(kAzimuth) * std::cos(kElevation),
                           -std::cos(kAzimuth) * std::cos(kElevation), std::sin(kElevation)};
    m_forward = -toViewer;
    // The view is tilted, so this cross product has length cos 25 degrees, about 0.906, and must
    // be normalized; m_up, from two perpendicular unit vectors, need not be.
    m_right = normalized(cross(m_forward, Vec3{0, 0, 1}));
    m_up = cross(m_right, m_forward);
}

ViewCamera ViewCamera::fit(Vec3 min, Vec3 max, const Viewport& view) {
    ViewCamera camera;
    camera.m_target = (min + max) * 0.5f;
    float lowR = 0, highR = 0, lowU = 0, highU = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
        const float r = dot(p - camera.m_target, camera.m_right);
        const float u = dot(p - camera.m_target, camera.m_up);
        lowR = std::min(lowR, r);
        highR = std::max(highR, r);
        lowU = std::min(lowU, u);
        highU = std::max(highU, u);
    }
    const float roomX = static_cast<float>(std::max(1, view.width - 2 * kFitMargin));
    const float roomY = static_cast<float>(std::max(1, view.height - 2 * kFitMargin));
    // The tighter direction wins: a 320x240 view leaves 304x224, so extents of 10 by 10 give
    // min(30.4, 22.4) = 22.4. A zero extent is skipped; with both zero the scale becomes 1.
    float scale = 0;
    if (highR - lowR > 0) {
        scale = roomX / (highR - lowR);
    }
    if (highU - lowU > 0) {
        const float byHeight = roomY / (highU - lowU);
        scale = scale > 0 ? std::min(scale, byHeight) : byHeight;
    }
    camera.m_scale = scale > 0 && std::isfinite(scale) ? scale : 1.0f;
    camera.m_centreX = static_cast<float>(view.x) + static_cast<float>(view.width) * 0.5f -
                       camera.m_scale * (lowR + highR) * 0.5f;
    camera.m_centreY = static_cast<float>(view.y) + static_cast<float>(view.height) * 0.5f +
                       camera.m_scale * (lowU + highU) * 0.5f;
    return camera;
}

ScreenPoint ViewCamera::project(Vec3 p) const {
    const Vec3 d = p - m_target;
    return {m_centreX + dot(d, m_right) * m_scale, m_centreY - dot(d, m_up) * m_scale, dot(d, m_forward)};
}

} // namespace kshinfo::render
