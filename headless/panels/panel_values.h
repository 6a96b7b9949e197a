// What the files of the headless panel toolkits share and nobody else sees:
// the panels of the calling host, a control's handle, the toolkit's value
// records, and which kinds of control hold which value.
#pragma once

#include "headless/panels/panels.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace headless::panel_values {

// The panels of the host the module is calling, nullptr outside a host.
Panels* currentPanels();

inline LWControl* handleOf(Control* c) {
    return reinterpret_cast<LWControl*>(c);
}

inline void putInt(LWCtlValue& v, int i) {
    v.kind = LWCV_INT;
    v.u.i = i;
}

inline void putText(LWCtlValue& v, const std::string& s) {
    char* buf = v.u.str.buf;
    const int size = v.u.str.size;
    v.kind = LWCV_TEXT;
    v.u.str.text = s.c_str();
    if (buf != nullptr && size > 0) {
        const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
        std::memcpy(buf, s.data(), n);
        buf[n] = '\0';
    }
}

inline bool numberOf(const LWCtlValue& v, double& out) {
    if (v.kind == LWCV_INT) {
        out = v.u.i;
        return true;
    }
    if (v.kind == LWCV_FLOAT) {
        out = v.u.f;
        return true;
    }
    return false;
}

inline bool intValued(LWControlKind k) {
    switch (k) {
    case TabChoiceControl:
    case BoolControl:
    case ChoiceControl:
    case PopupControl:
    case CustomPopupControl:
    case NumControl:
    case MultiListBoxControl:
    case LWListControl:
        return true;
    default:
        return false;
    }
}

inline bool indexed(LWControlKind k) {
    return k == TabChoiceControl || k == ChoiceControl || k == PopupControl || k == CustomPopupControl;
}

inline bool textValued(LWControlKind k) {
    return k == EditControl || k == SaveControl || k == InfoControl;
}

inline std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace headless::panel_values
