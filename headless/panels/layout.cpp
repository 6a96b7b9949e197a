// Where the host puts a control and how large it makes it and its panel;
// the sizes follow from the label, the kind and the text metrics.
#include "headless/panels/panels.h"

#include <algorithm>

namespace headless {

namespace {

// Sizes where the module gives none.
constexpr int kDefaultAreaSize = 100;
constexpr int kDefaultListWidth = 200;
constexpr int kDefaultPopupWidth = 100;
constexpr int kDefaultEditChars = 20;
constexpr int kItemListWidth = 150;
// A popup fits its widest item with the text inset and the arrow beside it,
// and is never narrower than kMinPopupWidth.
constexpr int kPopupPadding = 28;
constexpr int kMinPopupWidth = 40;
// Inside an edit field, around its text.
constexpr int kEditPadding = 8;
// A tab row stands a little taller than the other controls.
constexpr int kTabRowExtra = 2;

} // namespace

void Panels::measure(Control& c) const {
    const int label = c.label.empty() ? 0 : textWidth(c.label) + kLabelGap;
    int widest = 0;
    int tabs = 0;
    int segments = 0;
    for (const std::string& i : c.items) {
        widest = std::max(widest, textWidth(i));
        tabs += textWidth(i) + kTabPadding;
        segments += textWidth(i) + kSegmentPadding;
    }
    const int line = textHeight_ + kLineSpacing;
    c.labelWidth = 0;
    c.h = kRowHeight;
    int field = 0;
    switch (c.kind) {
    case ButtonControl:
        c.w = textWidth(c.label) + kButtonPadding;
        return;
    case BoolControl:
        c.w = kCheckLabelX + textWidth(c.label);
        return;
    case BorderControl:
        c.w = std::max(0, c.desc.width);
        c.h = std::max(0, c.desc.height);
        return;
    case AreaControl:
        c.w = c.desc.width > 0 ? c.desc.width : kDefaultAreaSize;
        c.h = c.desc.height > 0 ? c.desc.height : kDefaultAreaSize;
        return;
    case MultiListBoxControl:
        c.w = c.desc.width > 0 ? c.desc.width : kDefaultListWidth;
        // The rows and the line of column titles above them.
        c.h = ((c.desc.height > 0 ? c.desc.height : kDefaultListRows) + 1) * line;
        return;
    case TabChoiceControl:
        field = tabs;
        c.h = kRowHeight + kTabRowExtra;
        break;
    case ChoiceControl:
        field = segments;
        break;
    case PopupControl:
        field = std::max(kMinPopupWidth, widest + kPopupPadding);
        break;
    case CustomPopupControl:
        field = c.desc.width > 0 ? c.desc.width : kDefaultPopupWidth;
        break;
    case EditControl:
    case InfoControl:
        field = (c.desc.width > 0 ? c.desc.width : kDefaultEditChars) * charWidth_ + kEditPadding;
        break;
    case SaveControl:
        field = (c.desc.width > 0 ? c.desc.width : kDefaultEditChars) * charWidth_ + kEditPadding +
                kFileButtonWidth;
        break;
    case NumControl:
    case FloatControl:
    case AngleControl:
        field = kNumberFieldWidth;
        break;
    case FVecControl:
        field = 3 * kNumberFieldWidth + 2 * kVectorGap;
        break;
    case LWListControl:
        field = kItemListWidth;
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
