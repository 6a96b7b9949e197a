// The sequence display: a custom object that shows, at the item it is
// applied to, which sequence of the active save set the current frame
// belongs to, with that sequence's start and end frames below.
#pragma once

#include "lw_custobj.h"
#include "lw_interface.h"
#include "lw_types.h"

#include <cstdint>

inline constexpr char kSequenceDisplayServer[] = "KestrelKSH_AnimSequence";
inline constexpr char kSequenceDisplayDescription[] = "KSH Exporter Anim Sequence Cust Obj";
inline constexpr int kSequenceDisplayVersion = 5;
inline constexpr int kSequenceDisplayInterfaceVersion = 4;
inline constexpr std::int32_t kSequenceDisplayDataVersion = 2;

// Property panel controls.
inline constexpr unsigned int kJustificationControl = 0x8001;
inline constexpr unsigned int kTextPositionControl = 0x8002;
inline constexpr unsigned int kLineSpacingControl = 0x8003;

class CLWACOData {
public:
    explicit CLWACOData(LWItemID item = 0) : m_ItemID(item) {}
    virtual ~CLWACOData() = default;

    std::int32_t m_iJustification = LWJUST_CENTER;
    double m_dTextPosition = 0.0;
    // Stored as a float in the scene, so the default is the float's value.
    double m_dLineSpacing = static_cast<double>(0.1f);
    LWItemID m_ItemID = 0;

    // The three settings; the item stays this instance's.
    void copySettings(const CLWACOData& from);
    void save(const LWSaveState& state) const;
    // Version 1 has no line spacing. Values the stream runs out before keep
    // what they were.
    void load(const LWLoadState& state);
    // Follows the item through one list of the host's ID changes.
    void changeID(const LWItemID* ids);
    // The two lines, or "KSH Exporter Not Found" without an active save set.
    void draw(const LWCustomObjAccess& access, LWFrame frame) const;

    // The property panel's view of the settings: the address of a control's
    // value (null for an unknown control), and storing a new one.
    void* value(unsigned int control);
    bool setValue(unsigned int control, const void* value);
};

// Server activations: the handler (version 5) fills an LWCustomObjHandler,
// the interface (version 4) builds the property panel for the instance of
// its LWInterface.
int activateSequenceDisplay(int version, GlobalFunc* global, void* local, void* serverData);
int activateSequenceDisplayInterface(int version, GlobalFunc* global, void* local, void* serverData);
