/*
 * Holds an RGB picture as three consecutive values per pixel, row after row, and draws rectangles,
 * frames, lines and other images into it. The drawing functions all write through Image::set,
 * which ignores positions outside the picture, so shapes may hang over its edges.
 */
#include "picture/image.h"

#include <algorithm>
#include <cstdlib>

namespace picture {

Image::Image(int w, int h, Rgb fill) : width(std::max(0, w)), height(std::max(0, h)) {
    // The sizes are already clamped to zero or more; widening them before multiplying keeps the
    // product out of int range limits.
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = fill.r;
        rgb[i + 1] = fill.g;
        rgb[i + 2] = fill.b;
    }
}

Rgb Image::at(int x, int y) const {
    if (!contains(x, y)) {
        return {};
    }
    // In a picture 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 3 = 27.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

void Image::set(int x, int y, Rgb c) {
    if (!contains(x, y)) {
        return;
    }
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 3;
    rgb[i] = c.r;
    rgb[i + 1] = c.g;
    rgb[i + 2] = c.b;
}

void fillRect(Image& image, int x, int y, int w, int h, Rgb c) {
    const int x0 = std::max(0, x);
    const int y0 = std::max(0, y);
    // The right and bottom edges are exclusive: x = -2 with w = 5 fills columns 0 to 2.
    const int x1 = std::min(image.width, x + w);
    const int y1 = std::min(image.height, y + h);
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            image.set(px, py, c);
        }
    }
}

void frameRect(Image& image, int x, int y, int w, int h, Rgb c) {
    // Without this check an empty frame would still paint edges, since each edge is one pixel
    // thick.
    if (w <= 0 || h <= 0) {
        return;
    }
    fillRect(image, x, y, w, 1, c);
    fillRect(image, x, y + h - 1, w, 1, c);
    fillRect(image, x, y, 1, h, c);
    fillRect(image, x + w - 1, y, 1, h, c);
}

// Bresenham's line with both end points included; from (0, 0) to (3, 1) it sets (0, 0), (1, 0),
// (2, 1) and (3, 1).
void drawLine(Image& image, int x0, int y0, int x1, int y1, Rgb c) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        image.set(x0, y0, c);
        if (x0 == x1 && y0 == y1) {
            return;
        }
        // Both tests use the error from before either step, so one pass can move diagonally.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void blit(Image& image, const Image& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        for (int sx = 0; sx < source.width; ++sx) {
            image.set(x + sx, y + sy, source.at(sx, sy));
        }
    }
}

} // namespace picture
