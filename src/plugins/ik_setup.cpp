/*
 * Brings the scene's motion handlers into line with its current IK use. It walks the objects and,
 * below each, its bones; setUpItem then adds or removes the channel creator according to the
 * item's rotation controllers. Progress advances per object, while bones and results only add
 * lines of text.
 */
#include "plugins/ik_setup.h"

#include "host/progress.h"
#include "host/services.h"
#include "lw_motion.h"
#include "plugins/ik_channel_creator.h"
#include "plugins/item_servers.h"

#include <cstdio>
#include <string>

namespace {

// The monitor lines of one kind of item.
struct SetupTexts {
    const char* added;
    const char* alreadyThere;
    const char* removed;
};

constexpr SetupTexts kObjectTexts = {
    "---- Object is controlled by IK...Added motion plug-in",
    "---- Object is controlled by IK...Already has motion plug-in",
    "---- Object is no longer controlled by IK...Removing motion plug-in and KSHIK envelopes"};
constexpr SetupTexts kBoneTexts = {
    "---- Bone is controlled by IK...Added motion plug-in",
    "---- Bone is controlled by IK...Already has motion plug-in",
    "---- Bone is no longer controlled by IK...Removing motion plug-in and KSHIK envelopes"};

// Counts objects alone, matching the single step runIKSetup takes for each; counting bones would
// leave the monitor short of its total.
unsigned int sceneObjectCount(const LWItemInfo& items) {
    unsigned int count = 0;
    for (LWItemID item = items.first(LWI_OBJECT, 0); item != 0; item = items.next(item))
        ++count;
    return count;
}

// One IK-controlled angle is enough, since the channel creator picks out the angles itself.
bool rotationUsesIK(const LWItemInfo& items, LWItemID item) {
    int controllers[3] = {LWMC_KEYFRAMES, LWMC_KEYFRAMES, LWMC_KEYFRAMES};
    items.controller(item, LWIP_ROTATION, controllers);
    return controllers[0] == LWMC_IK || controllers[1] == LWMC_IK || controllers[2] == LWMC_IK;
}

// `format` must contain exactly one %s. Text beyond 399 characters is cut off, and a null name
// becomes empty.
std::string named(const char* format, const char* name) {
    char text[400];
    std::snprintf(text, sizeof text, format, name != nullptr ? name : "");
    return text;
}

void setUpItem(const LWItemInfo& items, LWItemID item, const SetupTexts& texts) {
    if (rotationUsesIK(items, item)) {
        bool applied = applyItemServer(item, LWCLASS_ITEM_MOTION_HANDLER, kIKChannelCreatorServer);
        stepProgress(0, applied ? texts.added : texts.alreadyThere);
        return;
    }
    // An item that had no such server to remove ends here, with no line reported and its channels
    // untouched.
    if (!removeItemServer(item, LWCLASS_ITEM_MOTION_HANDLER, kIKChannelCreatorServer))
        return;
    stepProgress(0, texts.removed);
    for (const char* channel : kIKChannelNames)
        deleteItemChannel(item, channel);
}

} // namespace

void runIKSetup() {
    const LWItemInfo* items = hostServices().items;
    // The item table exists only in Layout; elsewhere the command ends before a monitor is opened.
    if (items == nullptr)
        return;
    openProgress("IK Setup for KSH Exporter", LWLMON_REVIEW | LWLMON_IMMEDIATE, sceneObjectCount(*items),
                 "Starting...");
    for (LWItemID object = items->first(LWI_OBJECT, 0); object != 0; object = items->next(object)) {
        // The temporary string lives until the call returns, so the pointer from c_str() is valid
        // throughout it.
        stepProgress(1, named("Working on object %s", items->name(object)).c_str());
        setUpItem(*items, object, kObjectTexts);
        for (LWItemID bone = items->first(LWI_BONE, object); bone != 0; bone = items->next(bone)) {
            stepProgress(0, named("-- Working on bone %s", items->name(bone)).c_str());
            setUpItem(*items, bone, kBoneTexts);
        }
    }
    closeProgress();
}
