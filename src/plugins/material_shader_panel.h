// The material attributes panel: the options of one shader instance, each
// written into the instance as soon as the user changes it.
#pragma once

#include "lw_panels.h"
#include "plugins/material_attributes.h"

class CGUIExportShader {
public:
    CGUIExportShader(CLWESData& attributes, const LWPanelFuncs& panels)
        : m_Attributes(attributes), m_Panels(panels) {}
    CGUIExportShader(const CGUIExportShader&) = delete;
    CGUIExportShader& operator=(const CGUIExportShader&) = delete;

    // Adds the controls to a panel made for this instance.
    void build(LWPanelID panel);

private:
    static void transparencyChanged(LWControl* control, void* self);
    static void noMipMapsChanged(LWControl* control, void* self);
    static void noMipMapBordersChanged(LWControl* control, void* self);
    static void iflChanged(LWControl* control, void* self);
    static void detailScaleChanged(LWControl* control, void* self);
    static void environmentMappedChanged(LWControl* control, void* self);

    LWControl* add(LWPanelID panel, LWControlKind kind, const char* label, const LWControlDesc* desc,
                   LWCtlEvent* event);
    int intOf(LWControl* control) const { return lwCtlInt(&m_Panels, control, CTL_VALUE); }

    CLWESData& m_Attributes;
    const LWPanelFuncs& m_Panels;
};

// The shader interface's options: runs the panel blocking for the instance.
const char* materialAttributesOptions(void* instance);
