/*
 * Draws a two-line text overlay at an item: the name of the sequence the current frame falls in,
 * then its start and end. The handler activation gives the host a table of callbacks; creation,
 * copying, loading and saving go through the owned_instance templates, while evaluate fetches the
 * frame and calls draw. The property panel works on the same CLWACOData: the host reads a setting
 * through the pointer from value and stores one through setValue, and a successful store is then
 * reported back to the host.
 */
#include "plugins/sequence_display.h"

#include "host/activation.h"
#include "host/services.h"
#include "plugins/owned_instance.h"
#include "settings/save_set_list.h"
#include "settings/sequence_info.h"

#include <string>

namespace {

CLWACOData* data(void* instance) {
    return owned_instance::of<CLWACOData>(instance);
}

const char* describe(void*) {
    return kSequenceDisplayDescription;
}

void changeID(void* instance, const LWItemID* ids) {
    if (instance != nullptr)
        data(instance)->changeID(ids);
}

LWError init(void*, int) {
    return nullptr;
}

void cleanup(void*) {}

LWError newTime(void*, LWFrame, LWTime) {
    return nullptr;
}

void evaluate(void* instance, const LWCustomObjAccess* access) {
    if (instance == nullptr || access == nullptr || access->text == nullptr)
        return;
    // Without the time service the label is the one for frame 0.
    const LWTimeInfo* time = hostServices().time;
    data(instance)->draw(*access, time ? time->frame() : 0);
}

unsigned int flags(void*) {
    return LWCOF_OVERLAY;
}

void* getValue(void* instance, unsigned int control) {
    return instance ? data(instance)->value(control) : nullptr;
}

// Returns 1 only when a setting was stored. A null value or an unknown control gives 0 and sends
// no update.
int setValue(void* instance, unsigned int control, void* value) {
    if (instance == nullptr || !data(instance)->setValue(control, value))
        return 0;
    // Writing a member tells the host nothing by itself, so the change is reported under the
    // handler's class, if the host offers that function.
    if (LWInstUpdate* update = hostServices().instanceUpdate)
        update(LWCLASS_CUSTOM_OBJ_HANDLER, instance);
    return 1;
}

const char* const kJustifications[] = {"Left", "Centre", "Right", nullptr};

LWXPanelID buildPanel(const LWXPanelFuncs& xpanels, CLWACOData* instance) {
    // The control number ties the three tables together: this one chooses each control, the next
    // gives the type of its value, and the hints add the title and the popup's choices. Each ends
    // with a terminating entry, and static storage keeps them valid after this function returns.
    static const LWXPanelControl controls[] = {
        {kJustificationControl, "Text Justification", "iPopChoice"},
        {kTextPositionControl, "Text Position", "distance"},
        {kLineSpacingControl, "Text Line Spacing", "distance"},
        {0, nullptr, nullptr},
    };
    // These types must agree with the members behind value and setValue, an integer for the
    // justification and a double for each distance; otherwise the casts in setValue would read the
    // wrong kind of data.
    static const LWXPanelDataDesc description[] = {
        {kJustificationControl, "Text Justification", "integer"},
        {kTextPositionControl, "Text Position", "distance"},
        {kLineSpacingControl, "Text Line Spacing", "distance"},
        {0, nullptr, nullptr},
    };
    static const LWXPanelHint hints[] = {
        {LWXPH_LABEL, 0, "KSH Exporter Custom Object", nullptr, 0},
        {LWXPH_CHOICES, kJustificationControl, nullptr, kJustifications, 0},
        {LWXPH_END, 0, nullptr, nullptr, 0},
    };
    const LWXPanelID panel = xpanels.create(LWXP_VIEW, controls);
    if (panel == 0)
        return 0;
    xpanels.hint(panel, hints);
    xpanels.describe(panel, description, getValue, setValue);
    xpanels.viewInst(panel, instance);
    xpanels.setData(panel, 0, instance);
    return panel;
}

} // namespace

void CLWACOData::copySettings(const CLWACOData& from) {
    m_iJustification = from.m_iJustification;
    m_dTextPosition = from.m_dTextPosition;
    m_dLineSpacing = from.m_dLineSpacing;
}

// Writes the version and the justification as integers, then the text position and the line
// spacing as floats. load depends on exactly this order.
void CLWACOData::save(const LWSaveState& state) const {
    const std::int32_t header[2] = {kSequenceDisplayDataVersion, m_iJustification};
    state.writeI4(&state, header, 2);
    const float distances[2] = {static_cast<float>(m_dTextPosition), static_cast<float>(m_dLineSpacing)};
    state.writeFP(&state, distances, 2);
}

// Each read goes into a local, and a member is set only when one value really arrived. If version
// 2 data ends after the text position, the justification and the position are new and the line
// spacing is the old one.
void CLWACOData::load(const LWLoadState& state) {
    std::int32_t version = 0;
    std::int32_t justification = 0;
    float distance = 0.0f;
    if (state.readI4(&state, &version, 1) != 1 || state.readI4(&state, &justification, 1) != 1)
        return;
    m_iJustification = justification;
    if (state.readFP(&state, &distance, 1) != 1)
        return;
    m_dTextPosition = distance;
    // The version is tested as a minimum, so data with a higher version also has its next float
    // taken as the line spacing.
    if (version >= 2 && state.readFP(&state, &distance, 1) == 1)
        m_dLineSpacing = distance;
}

void CLWACOData::changeID(const LWItemID* ids) {
    // The first pair for the item decides; following the list pair by pair
    // would carry the item along a chain (A to B, then B to C).
    for (const LWItemID* pair = ids; pair != nullptr && pair[0] != 0; pair += 2) {
        // The list is flat, old ID then new ID, and a zero old ID ends it. A pair that maps the
        // item to itself is passed over: for item 5, the list 5, 5, 5, 7, 0 gives 7.
        if (pair[0] == m_ItemID && pair[1] != pair[0]) {
            m_ItemID = pair[1];
            return;
        }
    }
}

void CLWACOData::draw(const LWCustomObjAccess& access, LWFrame frame) const {
    double position[3] = {0.0, m_dTextPosition, 0.0};
    // Looked up on every draw, so a change of the active save set shows at the next redraw and no
    // pointer to it is kept.
    const CLWData* settings = moduleSaveSets().active();
    if (settings == nullptr) {
        access.text(access.dispData, position, "KSH Exporter Not Found", m_iJustification, LWCSYS_OBJECT);
        return;
    }
    const SequenceLabel label = sequenceLabelAtFrame(settings->SequenceList, frame);
    access.text(access.dispData, position, label.Name.c_str(), m_iJustification, LWCSYS_OBJECT);
    // With a text position of 1 and a line spacing of 0.25, this line is drawn at (0, 0.75, 0), or
    // at (0, 1, -0.25) in the top view.
    const std::string range = "Start: " + label.Start + ", End: " + label.End;
    // The line below the first: down the screen is -z in the top view.
    position[access.view == LWVIEW_TOP ? 2 : 1] -= m_dLineSpacing;
    access.text(access.dispData, position, range.c_str(), m_iJustification, LWCSYS_OBJECT);
}

// Hands out the addresses of the members themselves, so they are valid only while the instance
// lives.
void* CLWACOData::value(unsigned int control) {
    switch (control) {
    case kJustificationControl:
        return &m_iJustification;
    case kTextPositionControl:
        return &m_dTextPosition;
    case kLineSpacingControl:
        return &m_dLineSpacing;
    default:
        return nullptr;
    }
}

bool CLWACOData::setValue(unsigned int control, const void* value) {
    if (value == nullptr)
        return false;
    switch (control) {
    case kJustificationControl:
        m_iJustification = *static_cast<const int*>(value);
        return true;
    case kTextPositionControl:
        m_dTextPosition = *static_cast<const double*>(value);
        return true;
    case kLineSpacingControl:
        m_dLineSpacing = *static_cast<const double*>(value);
        return true;
    default:
        return false;
    }
}

int activateSequenceDisplay(int version, GlobalFunc* global, void* local, void*) {
    if (int result = checkActivation(version, kSequenceDisplayVersion, global, local); result != AFUNC_OK)
        return result;
    auto& handler = *static_cast<LWCustomObjHandler*>(local);
    // Every pointer the host later passes is cast back to CLWACOData, so it must be one that this
    // create returned. The context item becomes the m_ItemID that changeID keeps up to date.
    handler.create = owned_instance::create<CLWACOData, LWItemID>;
    handler.destroy = owned_instance::destroy<CLWACOData>;
    handler.copy = owned_instance::copy<CLWACOData, &CLWACOData::copySettings>;
    handler.load = owned_instance::load<CLWACOData>;
    handler.save = owned_instance::save<CLWACOData>;
    handler.describe = describe;
    handler.useItems = nullptr;
    handler.changeID = changeID;
    handler.init = init;
    handler.cleanup = cleanup;
    handler.newTime = newTime;
    handler.evaluate = evaluate;
    handler.flags = flags;
    return AFUNC_OK;
}

int activateSequenceDisplayInterface(int version, GlobalFunc* global, void* local, void*) {
    if (version != kSequenceDisplayInterfaceVersion)
        return AFUNC_BADVERSION;
    const auto* xpanels =
        global ? static_cast<const LWXPanelFuncs*>(global(LWSVC_XPANELS, LW_USE_TRANSIENT)) : nullptr;
    // The panel's setValue uses the host services after this function has returned, so they are
    // acquired before the panel is built.
    if (xpanels == nullptr || acquireHostServices(global) != AFUNC_OK || local == nullptr)
        return AFUNC_BADGLOBAL;
    auto& ui = *static_cast<LWInterface*>(local);
    // With no options or command function, the panel is all this interface offers for editing the
    // settings.
    ui.options = nullptr;
    ui.command = nullptr;
    ui.panel = buildPanel(*xpanels, data(ui.inst));
    // A panel that could not be made gives the same answer as a missing service.
    return ui.panel != 0 ? AFUNC_OK : AFUNC_BADGLOBAL;
}
