// Pictures of the headless host's panels: every control where the layout
// put it, with its label, value and state as the user last saw it (ghosted
// controls greyed, erased ones absent), lists with their visible rows as
// last drawn, tabs with the current one marked, and what the module drew
// into the panel.
//
//     const headless::Panel* p = host.panels().panel(title);
//     picture::Image image = headless::drawPanelPicture(host, *p);
//     picture::writePng(image, "panel.png", error);
//
// A picture can be drawn while the panel is open or after it closed; a
// custom popup, whose items only the module's callbacks know, shows after
// closing the item it showed as the panel closed.
#pragma once

#include "headless/host.h"
#include "headless/panels/panels.h"
#include "picture/image.h"

#include <optional>
#include <span>
#include <string_view>

namespace headless {

// The title bar above the panel's own area: the panel's (x, y) is the
// picture's (x, y + kPictureTitleHeight).
inline constexpr int kPictureTitleHeight = 18;

namespace panel_colour {
inline constexpr picture::Rgb kBackground{156, 156, 160};
inline constexpr picture::Rgb kTitleBar{64, 70, 84};
inline constexpr picture::Rgb kTitleText{236, 236, 236};
inline constexpr picture::Rgb kText{20, 20, 24};
inline constexpr picture::Rgb kField{212, 212, 216};
inline constexpr picture::Rgb kButton{182, 182, 186};
inline constexpr picture::Rgb kLight{226, 226, 230};
inline constexpr picture::Rgb kShadow{98, 98, 104};
inline constexpr picture::Rgb kSelected{84, 112, 164};
inline constexpr picture::Rgb kSelectedText{250, 250, 250};
// A ghosted control is drawn in these three (and the background) only.
inline constexpr picture::Rgb kGhostText{122, 122, 128};
inline constexpr picture::Rgb kGhostFill{168, 168, 172};
inline constexpr picture::Rgb kGhostEdge{140, 140, 146};
} // namespace panel_colour

// `rasters` are the host's, for what the module blitted into the panel.
picture::Image drawPanelPicture(const Panels& panels, const Panel& panel,
                                std::span<const Raster> rasters = {});
picture::Image drawPanelPicture(const Host& host, const Panel& panel);
// The last panel made with that title; nothing when there is none.
std::optional<picture::Image> drawPanelPicture(const Host& host, std::string_view title);

} // namespace headless
