// The bitmap font of the pictures: printable ASCII in glyphs of 5 x 8
// pixels. Rows 0 to 6 hold capitals and digits, row 7 the descenders.
#pragma once

#include "picture/image.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

namespace picture {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 8;
inline constexpr int kAdvance = 6;    // one glyph and one blank column
inline constexpr int kLineHeight = 9; // one glyph and one blank row

// One row per glyph row, bit 4 the leftmost pixel. Characters outside
// ' ' .. '~' get a hollow box.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
Glyph glyph(char c);

// Draws `text` with the top left of its first glyph at (x, y), one
// character every `advance` pixels, leaving out the characters that would
// cross `right`. Returns the x after the last character drawn.
int drawText(Image& image, int x, int y, std::string_view text, Rgb colour, int advance = kAdvance,
             int right = INT_MAX);

inline int textWidth(std::string_view text, int advance = kAdvance) {
    return static_cast<int>(text.size()) * advance;
}

} // namespace picture
