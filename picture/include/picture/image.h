// An RGB picture in memory and the few flat drawing operations the shape
// preview and the panel pictures share. Drawing is clipped to the picture.
#pragma once

#include <cstdint>
#include <vector>

namespace picture {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3, top row first

    Image() = default;
    Image(int w, int h, Rgb fill);

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb at(int x, int y) const;    // black outside
    void set(int x, int y, Rgb c); // ignored outside
};

void fillRect(Image& image, int x, int y, int w, int h, Rgb c);
// The one-pixel outline of the rectangle.
void frameRect(Image& image, int x, int y, int w, int h, Rgb c);
// Both end points included.
void drawLine(Image& image, int x0, int y0, int x1, int y1, Rgb c);
// Copies `source` with its top left corner at (x, y).
void blit(Image& image, const Image& source, int x, int y);

} // namespace picture
