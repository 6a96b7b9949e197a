// Building the main panel's own pages: controls that carry the panel object,
// and drawing groups of controls at once.
#pragma once

#include "ui/control_helpers.h"
#include "ui/mesh_selector.h"

#include <initializer_list>

namespace page {

inline LWControl* add(CGUIMeshSelector& panel, LWControlKind kind, const char* label,
                      const LWControlDesc& desc = {}, LWCtlEvent* event = nullptr) {
    if (panel.m_pPanelFuncs == nullptr || panel.m_Panel == 0)
        return nullptr;
    return ctl::add(panel.m_pPanelFuncs, panel.m_Panel, kind, label, &desc, &panel, event);
}

// A list `width` pixels wide and `rows` rows high whose callbacks get the
// panel object as their data.
inline LWControlDesc listDesc(CGUIMeshSelector& panel, int width, int rows, int (*count)(void*),
                              const char* (*cell)(void*, int, int), int (*columnWidth)(void*, int)) {
    LWControlDesc d{};
    d.width = width;
    d.height = rows;
    d.data = &panel;
    d.count = count;
    d.cell = cell;
    d.columnWidth = columnWidth;
    return d;
}

// A horizontal divider `width` pixels wide.
inline LWControl* divider(CGUIMeshSelector& panel, int width) {
    LWControlDesc desc{};
    desc.width = width;
    return add(panel, BorderControl, "", desc);
}

inline void draw(const LWPanelFuncs* pf, std::initializer_list<LWControl*> controls, int mode) {
    for (LWControl* c : controls)
        ctl::draw(pf, c, mode);
}

// A float or angle field's value as the settings keep it.
inline float getFloat(const LWPanelFuncs* pf, LWControl* c) {
    return static_cast<float>(ctl::getFloat(pf, c));
}

} // namespace page
