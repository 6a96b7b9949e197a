// Building the main panel's own pages: controls that carry the panel object,
// and drawing groups of controls at once.
#pragma once

#include "ui/control_helpers.h"
#include "ui/mesh_selector.h"

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace page {

inline LWControl* add(CGUIMeshSelector& panel, LWControlKind kind, const char* label,
                      const LWControlDesc& desc = {}, LWCtlEvent* event = nullptr) {
    if (panel.m_pPanelFuncs == nullptr || panel.m_Panel == 0)
        return nullptr;
    return ctl::add(panel.m_pPanelFuncs, panel.m_Panel, kind, label, &desc, &panel, event);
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

// A control's value as a setting of type `Setting` (a whole number or a
// float) keeps it.
template <typename Setting> Setting settingValue(const LWPanelFuncs* pf, LWControl* c) {
    static_assert(std::is_same_v<Setting, float> || std::is_same_v<Setting, std::int32_t>);
    if constexpr (std::is_same_v<Setting, float>)
        return getFloat(pf, c);
    else
        return ctl::getInt(pf, c);
}

// Stores a control's value in `field`.
template <typename Setting> void storeSetting(Setting& field, const LWPanelFuncs* pf, LWControl* c) {
    field = settingValue<Setting>(pf, c);
}

} // namespace page
