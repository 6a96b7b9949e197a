// Where the host puts a control and how large it makes it and its panel;
// the sizes follow from the label, the kind and the text metrics.
#include "headless/panels/panels.h"

#include <algorithm>

namespace headless {

void Panels::measure(Control& c) const {
    const int label = c.label.empty() ? 0 : textWidth(c.label) + 6;
    int widest = 0;
    int sum16 = 0;
    int sum24 = 0;
    for (const std::string& i : c.items) {
        widest = std::max(widest, textWidth(i));
        sum16 += textWidth(i) + 16;
        sum24 += textWidth(i) + 24;
    }
    const int line = textHeight_ + 4;
    c.labelWidth = 0;
    c.h = kRowHeight;
    int field = 0;
    switch (c.kind) {
    case ButtonControl:
        c.w = textWidth(c.label) + 20;
        return;
    case BoolControl:
        c.w = 18 + textWidth(c.label);
        return;
    case BorderControl:
        c.w = std::max(0, c.desc.width);
        c.h = std::max(0, c.desc.height);
        return;
    case AreaControl:
        c.w = c.desc.width > 0 ? c.desc.width : 100;
        c.h = c.desc.height > 0 ? c.desc.height : 100;
        return;
    case MultiListBoxControl:
        c.w = c.desc.width > 0 ? c.desc.width : 200;
        c.h = ((c.desc.height > 0 ? c.desc.height : 5) + 1) * line;
        return;
    case TabChoiceControl:
        field = sum16;
        c.h = kRowHeight + 2;
        break;
    case ChoiceControl:
        field = sum24;
        break;
    case PopupControl:
        field = std::max(40, widest + 28);
        break;
    case CustomPopupControl:
        field = c.desc.width > 0 ? c.desc.width : 100;
        break;
    case EditControl:
    case InfoControl:
        field = (c.desc.width > 0 ? c.desc.width : 20) * charWidth_ + 8;
        break;
    case SaveControl:
        field = (c.desc.width > 0 ? c.desc.width : 20) * charWidth_ + 8 + 24;
        break;
    case NumControl:
    case FloatControl:
    case AngleControl:
        field = 70;
        break;
    case FVecControl:
        field = 3 * 70 + 8;
        break;
    case LWListControl:
        field = 150;
        break;
    case TextControl:
        field = widest;
        c.h = std::max<int>(1, static_cast<int>(c.items.size())) * line;
        break;
    }
    c.labelWidth = label;
    c.w = label + field;
}

int Panels::panelW(const Panel& p) const {
    if (p.fixedW >= 0) {
        return p.fixedW;
    }
    int w = 0;
    for (const auto& c : p.controls) {
        w = std::max(w, c->right());
    }
    return w + kLeft;
}

int Panels::panelH(const Panel& p) const {
    if (p.fixedH >= 0) {
        return p.fixedH;
    }
    int h = 0;
    for (const auto& c : p.controls) {
        h = std::max(h, c->bottom());
    }
    return h + kTop;
}

// Centred on the screen until the module places it.
void Panels::placeOnScreen(Panel& p) const {
    if (!p.placed) {
        p.x = (metrics_.width - panelW(p)) / 2;
        p.y = (metrics_.height - panelH(p)) / 2;
    }
}

} // namespace headless
