// Small conveniences over the panel toolkit for the pages and dialogs that
// add many controls: adding one with its user data and event, reading and
// writing its value, and moving it into a row.
#pragma once

#include "lw_panels.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace ctl {

// Adds a control carrying `userData` and `event`; without an event (a
// divider) it carries neither.
inline LWControl* add(const LWPanelFuncs* pf, LWPanelID panel, LWControlKind kind, const char* label,
                      const LWControlDesc* desc, void* userData, LWCtlEvent* event) {
    LWControl* c = pf->addControl(panel, kind, label, desc);
    if (c != nullptr && event != nullptr)
        lwCtlSetUser(pf, c, userData, event);
    return c;
}

inline int x(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_X) : 0;
}
inline int y(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_Y) : 0;
}
inline int w(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_W) : 0;
}
inline int h(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_H) : 0;
}
inline int right(const LWPanelFuncs* pf, LWControl* c) {
    return x(pf, c) + w(pf, c);
}
inline int bottom(const LWPanelFuncs* pf, LWControl* c) {
    return y(pf, c) + h(pf, c);
}
inline int labelWidth(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_LABELWIDTH) : 0;
}

inline void moveTo(const LWPanelFuncs* pf, LWControl* c, int toX, int toY) {
    if (c == nullptr)
        return;
    lwCtlSetInt(pf, c, CTL_X, toX);
    lwCtlSetInt(pf, c, CTL_Y, toY);
}
inline void moveX(const LWPanelFuncs* pf, LWControl* c, int toX) {
    if (c != nullptr)
        lwCtlSetInt(pf, c, CTL_X, toX);
}
// Moves `c` along its row so that its right edge is at `rightEdge`.
inline void alignRight(const LWPanelFuncs* pf, LWControl* c, int rightEdge) {
    moveX(pf, c, rightEdge - w(pf, c));
}

inline int getInt(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlInt(pf, c, CTL_VALUE) : 0;
}
inline double getFloat(const LWPanelFuncs* pf, LWControl* c) {
    return c ? lwCtlFloat(pf, c, CTL_VALUE) : 0.0;
}
// The control's text, cut to `size` bytes with the terminator.
inline std::string getText(const LWPanelFuncs* pf, LWControl* c, std::size_t size) {
    std::string buf(size, '\0');
    if (c == nullptr || size == 0)
        return {};
    lwCtlText(pf, c, buf.data(), static_cast<int>(size));
    buf.resize(std::char_traits<char>::length(buf.c_str()));
    return buf;
}

inline void setInt(const LWPanelFuncs* pf, LWControl* c, int value) {
    if (c != nullptr)
        lwCtlSetInt(pf, c, CTL_VALUE, value);
}
inline void setFloat(const LWPanelFuncs* pf, LWControl* c, double value) {
    if (c != nullptr)
        lwCtlSetFloat(pf, c, value);
}
inline void setText(const LWPanelFuncs* pf, LWControl* c, const std::string& text) {
    if (c != nullptr)
        lwCtlSetText(pf, c, text.c_str());
}

inline void draw(const LWPanelFuncs* pf, LWControl* c, int mode) {
    if (c != nullptr)
        pf->draw(c, mode);
}
// Draws with `mode`, then ghosts when `ghost` is set and the control is shown.
inline void drawGhosted(const LWPanelFuncs* pf, LWControl* c, int mode, bool ghost) {
    draw(pf, c, mode);
    if (mode == DR_RENDER && ghost)
        draw(pf, c, DR_GHOST);
}

// A control's value as a setting of type `Setting` (a whole number or a
// float) keeps it.
template <typename Setting> Setting settingValue(const LWPanelFuncs* pf, LWControl* c) {
    static_assert(std::is_same_v<Setting, float> || std::is_same_v<Setting, std::int32_t>);
    if constexpr (std::is_same_v<Setting, float>)
        return static_cast<float>(getFloat(pf, c));
    else
        return getInt(pf, c);
}

// Stores a control's value in `field`.
template <typename Setting> void storeSetting(Setting& field, const LWPanelFuncs* pf, LWControl* c) {
    field = settingValue<Setting>(pf, c);
}

// A control description with only its choices (null-terminated) set.
inline LWControlDesc itemsDesc(const char* const* items) {
    LWControlDesc desc{};
    desc.items = items;
    return desc;
}

// A control description with only its width (in characters) set.
inline LWControlDesc charsDesc(int chars) {
    LWControlDesc desc{};
    desc.width = chars;
    return desc;
}

// Gives a panel the user data its hooks receive and its open and close hooks.
inline void setPanelHooks(const LWPanelFuncs* pf, LWPanelID panel, void* userData, LWPanHook* open,
                          LWPanHook* close) {
    LWCtlValue v = lwValuePointer(userData);
    pf->set(panel, PAN_USERDATA, &v);
    v = lwValueHook(open);
    pf->set(panel, PAN_USEROPEN, &v);
    v = lwValueHook(close);
    pf->set(panel, PAN_USERCLOSE, &v);
}

} // namespace ctl
