// kshexport --panel: a picture of one page of the exporter's panel as the
// scene stands, for people who never see the host.
#pragma once

#include "headless/host.h"

#include <string>
#include <string_view>

// A page of the panel: a tab, or a sub-page of a tab ("Animation/Triggers").
struct PanelPage {
    std::string tab;
    std::string subPage; // empty for the tab itself
};

PanelPage panelPage(std::string_view text);

struct PanelPictureOutcome {
    enum class Kind { Written, NoSuchPage, Failed };
    Kind kind = Kind::Written;
    std::string problem; // for the user when not written
};

// Opens the exporter's options (master 0) once more, with a user who
// chooses the page and closes the panel, and writes the picture of the
// panel as it closed to `path`. The pages the panel offers are learnt from
// the panel as it was last opened, so it must have been opened before.
PanelPictureOutcome writePanelPicture(headless::Host& host, const PanelPage& page, const std::string& path);
