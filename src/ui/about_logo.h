// The About window's picture: a hovering kestrel beside the exporter's name.
// Its pixels are the file about_logo.rgb, built into the module (the module
// reads no file of its own at run time): raw bytes, no header, red, green
// and blue a pixel, rows of kAboutLogoWidth pixels, the bottom row first.
#pragma once

#include <cstddef>

inline constexpr int kAboutLogoWidth = 250;
inline constexpr int kAboutLogoHeight = 62;
inline constexpr int kAboutLogoBytes = kAboutLogoWidth * kAboutLogoHeight * 3;

namespace kestrel_assets {

// Made by cmake/embed_binary.cmake from about_logo.rgb.
extern const unsigned char kAboutLogo[];
extern const std::size_t kAboutLogoSize;

} // namespace kestrel_assets
