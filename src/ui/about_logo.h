// The About window's picture, kept in the module as plain data.
#pragma once

inline constexpr int kAboutLogoWidth = 250;
inline constexpr int kAboutLogoHeight = 62;
inline constexpr int kAboutLogoBytes = kAboutLogoWidth * kAboutLogoHeight * 3;

// Red, green and blue bytes per pixel, rows of kAboutLogoWidth pixels, the
// bottom row first.
extern const unsigned char kAboutLogo[kAboutLogoBytes];
