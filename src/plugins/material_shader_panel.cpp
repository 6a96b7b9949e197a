/*
 * Builds and runs a blocking panel that edits one CLWESData in place. materialAttributesOptions
 * creates the host panel, ties it to a CGUIExportShader on the stack, lets build add the controls
 * and show the current values, then opens the panel and destroys it once it has closed. Each
 * control's event carries the address of that object, which is how the static handlers reach the
 * attributes. They write straight into the instance, so closing the panel neither commits nor
 * undoes anything.
 */
#include "plugins/material_shader_panel.h"

#include "host/services.h"
#include "ui/credits.h"

namespace {

CGUIExportShader& panelOf(void* self) {
    return *static_cast<CGUIExportShader*>(self);
}

} // namespace

// Returns null when the host cannot make the control, and hooks up no event then. The event gets
// this object as its user data, so the object must outlive the panel.
LWControl* CGUIExportShader::add(LWPanelID panel, LWControlKind kind, const char* label,
                                 const LWControlDesc* desc, LWCtlEvent* event) {
    LWControl* control = m_Panels.addControl(panel, kind, label, desc);
    if (control != nullptr && event != nullptr)
        lwCtlSetUser(&m_Panels, control, this, event);
    return control;
}

void CGUIExportShader::build(LWPanelID panel) {
    LWCtlValue self = lwValuePointer(this);
    m_Panels.set(panel, PAN_USERDATA, &self);

    static const char* const kTitleLines[] = {"", nullptr};
    // The order must match the TransparencyType codes, because the popup's index is stored
    // unchanged: picking Additive stores 1. The null entry ends the list.
    static const char* const kTransparencyTypes[] = {"Normal", "Additive", "Subtractive", nullptr};
    LWControlDesc lines{};
    lines.items = kTitleLines;
    add(panel, TextControl, "KSH Material Attributes", &lines, nullptr);
    LWControlDesc choices{};
    choices.items = kTransparencyTypes;
    LWControl* transparency = add(panel, PopupControl, "Transparency Type:", &choices, transparencyChanged);
    LWControl* noMipMaps = add(panel, BoolControl, "Don't generate mip maps", nullptr, noMipMapsChanged);
    LWControl* noBorders =
        add(panel, BoolControl, "Don't generate mip map borders", nullptr, noMipMapBordersChanged);
    LWControl* ifl = add(panel, BoolControl, "This is an IFL (animated) material", nullptr, iflChanged);
    LWControl* scale = add(panel, FloatControl, "Detail Image Scale:", nullptr, detailScaleChanged);
    LWControl* environment =
        add(panel, BoolControl, "Detail image uses environmental mapping", nullptr, environmentMappedChanged);

    // Skips a control that could not be added, so the rest of the panel still works and that
    // option keeps its value.
    auto show = [this](LWControl* control, int value) {
        if (control != nullptr)
            lwCtlSetInt(&m_Panels, control, CTL_VALUE, value);
    };
    show(transparency, m_Attributes.TransparencyType);
    show(noMipMaps, m_Attributes.NoMipMaps);
    show(noBorders, m_Attributes.NoMipMapBorders);
    show(ifl, m_Attributes.IsIFL);
    show(environment, m_Attributes.DetailEnvironmentMapped);
    if (scale != nullptr)
        lwCtlSetFloat(&m_Panels, scale, m_Attributes.DetailScale);
}

void CGUIExportShader::transparencyChanged(LWControl* control, void* self) {
    panelOf(self).m_Attributes.TransparencyType = panelOf(self).intOf(control);
}

void CGUIExportShader::noMipMapsChanged(LWControl* control, void* self) {
    panelOf(self).m_Attributes.NoMipMaps = panelOf(self).intOf(control);
}

void CGUIExportShader::noMipMapBordersChanged(LWControl* control, void* self) {
    panelOf(self).m_Attributes.NoMipMapBorders = panelOf(self).intOf(control);
}

void CGUIExportShader::iflChanged(LWControl* control, void* self) {
    panelOf(self).m_Attributes.IsIFL = panelOf(self).intOf(control);
}

// The field is a float, so the value from the control is narrowed before it is stored.
void CGUIExportShader::detailScaleChanged(LWControl* control, void* self) {
    CGUIExportShader& panel = panelOf(self);
    panel.m_Attributes.DetailScale = static_cast<float>(lwCtlFloat(&panel.m_Panels, control, CTL_VALUE));
}

void CGUIExportShader::environmentMappedChanged(LWControl* control, void* self) {
    panelOf(self).m_Attributes.DetailEnvironmentMapped = panelOf(self).intOf(control);
}

// Returns null on every path, so the host never gets an error text from here. Only a failed panel
// creation is shown to the user, and only when the message service is present.
const char* materialAttributesOptions(void* instance) {
    const HostServices& host = hostServices();
    const auto* panels =
        host.global ? static_cast<const LWPanelFuncs*>(host.global(LWSVC_PANELS, LW_USE_TRANSIENT)) : nullptr;
    if (instance == nullptr || panels == nullptr)
        return nullptr;
    const LWPanelID panel = panels->create(credits::kPanelTitle);
    if (panel == 0) {
        if (host.messages != nullptr)
            host.messages->info("Cannot open the user interface!", "");
        return nullptr;
    }
    // Stays in scope until after the panel is destroyed. The controls hold its address, and their
    // events arrive during the blocking open below.
    CGUIExportShader window(*static_cast<CLWESData*>(instance), *panels);
    window.build(panel);
    panels->open(panel, PANF_BLOCKING);
    panels->destroy(panel);
    return nullptr;
}
