// The IK channel creator: an item motion handler that records the rotation
// inverse kinematics gives an item into the channels "KSHIK.H", "KSHIK.P"
// and "KSHIK.B" of the item's channel group, one key per evaluated time, so
// that the exporter can read the solved rotation back for any frame.
#pragma once

#include "lw_motion.h"
#include "lw_types.h"
#include "lw_xpanel.h"

inline constexpr char kIKChannelCreatorServer[] = "KestrelKSH_IKChannelCreator";
inline constexpr char kIKChannelCreatorDescription[] = "KSH Exporter IK Channel Creator";
inline constexpr int kIKChannelCreatorVersion = 4;

// Heading, pitch and bank, in the order of the rotation's controllers.
inline constexpr const char* kIKChannelNames[3] = {"KSHIK.H", "KSHIK.P", "KSHIK.B"};

// What the host hands the interface activation: the instance, and the panel
// and callbacks the activation fills in.
struct ItemMotionInterface {
    void* inst = nullptr;
    LWXPanelID panel = 0;
    LWError (*options)(void* instance) = nullptr;
    LWError (*command)(void* instance, const char* command) = nullptr;
};

// Server activations. Both answer AFUNC_BADVERSION for any version but 4 and
// AFUNC_BADGLOBAL when the host's services cannot be acquired; otherwise they
// fill `local` (an LWItemMotionHandler, an ItemMotionInterface) and answer
// AFUNC_OK.
int activateIKChannelCreator(int version, GlobalFunc* global, void* local, void* serverData);
int activateIKChannelCreatorInterface(int version, GlobalFunc* global, void* local, void* serverData);

// The instance is the item the handler is applied to (see item_instance.h).
const char* ikChannelCreatorDescribe(void* instance);
unsigned int ikChannelCreatorFlags(void* instance);
// Adds a key at the access time, with the rotation the evaluation has so far,
// to the KSHIK channel of each IK-controlled angle, creating the channel
// when the item has none. The item's motion is left as it is.
void ikChannelCreatorEvaluate(void* instance, const LWItemMotionAccess* access);
// Tells what the handler is for; there are no options to set.
LWError ikChannelCreatorOptions(void* instance);

// The first channel of the item's group named exactly `name`, 0 when none.
LWChannelID findItemChannel(LWItemID item, const char* name);
