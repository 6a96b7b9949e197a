/*
 * Writes the rotation that IK solves for an item into keyed channels of the item's own group. The
 * flags place the handler after IK, and each evaluation then reads the rotation, asks which angles
 * IK controls and sets one key per such angle. The item comes straight from the instance pointer,
 * and the channel lookup is shared with the code that deletes these channels.
 */
#include "plugins/ik_channel_creator.h"

#include "host/activation.h"
#include "host/services.h"
#include "plugins/item_instance.h"

#include <cstring>

int activateIKChannelCreator(int version, GlobalFunc* global, void* local, void*) {
    if (int result = checkActivation(version, kIKChannelCreatorVersion, global, local); result != AFUNC_OK)
        return result;
    auto& handler = *static_cast<LWItemMotionHandler*>(local);
    handler.create = item_instance::create;
    handler.destroy = item_instance::destroy;
    handler.copy = item_instance::copy;
    handler.load = item_instance::load;
    handler.save = item_instance::save;
    handler.describe = ikChannelCreatorDescribe;
    handler.evaluate = ikChannelCreatorEvaluate;
    handler.flags = ikChannelCreatorFlags;
    return AFUNC_OK;
}

// This interface is filled through its own struct, ItemMotionInterface, so the version check and
// the filling are separate steps here.
int activateIKChannelCreatorInterface(int version, GlobalFunc* global, void* local, void*) {
    if (int result = checkActivation(version, kIKChannelCreatorVersion, global, local); result != AFUNC_OK)
        return result;
    setOptionsInterface<ItemMotionInterface>(local, ikChannelCreatorOptions);
    return AFUNC_OK;
}

const char* ikChannelCreatorDescribe(void*) {
    return kIKChannelCreatorDescription;
}

// Evaluation has to follow the IK solution; otherwise the keys would record the rotation from
// before it.
unsigned int ikChannelCreatorFlags(void*) {
    return LWIMF_AFTERIK;
}

void ikChannelCreatorEvaluate(void* instance, const LWItemMotionAccess* access) {
    const HostServices& host = hostServices();
    // `host.channels` needs no test here: it is used only after findItemChannel has returned a
    // channel, which requires that table.
    if (access == nullptr || access->getParam == nullptr || host.items == nullptr ||
        host.envelopes == nullptr)
        return;
    const LWItemID item = item_instance::itemOf(instance);
    const LWChanGroupID group = host.items->chanGroup(item);
    if (group == 0)
        return;
    LWDVector rotation = {0.0, 0.0, 0.0};
    access->getParam(access, LWIP_ROTATION, access->time, rotation);
    // Starting from keyframes means an angle counts as IK-controlled only if the host reports it.
    int controllers[3] = {LWMC_KEYFRAMES, LWMC_KEYFRAMES, LWMC_KEYFRAMES};
    host.items->controller(item, LWIP_ROTATION, controllers);
    for (int axis = 0; axis < 3; ++axis) {
        // With IK on heading and bank but not on pitch, KSHIK.H and KSHIK.B get a key and KSHIK.P
        // is left alone.
        if (controllers[axis] != LWMC_IK)
            continue;
        LWEnvelopeID envelope = 0;
        // An existing channel is looked up first, so that later evaluations add keys to it instead
        // of creating another of the same name.
        if (LWChannelID channel = findItemChannel(item, kIKChannelNames[axis]); channel != 0)
            envelope = host.channels->channelEnvelope(channel);
        else
            envelope = host.envelopes->create(group, kIKChannelNames[axis], LWET_ANGLE);
        if (envelope != 0)
            host.envelopes->createKey(envelope, access->time, rotation[axis]);
    }
}

LWError ikChannelCreatorOptions(void*) {
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->info(kIKChannelCreatorDescription,
                       "This plug-in will create a KSHIK channel for objects\nthat are animated using IK.");
    return nullptr;
}

// The comparison is case-sensitive, and 0 also covers a null name, an item without a channel group
// and a host without the Layout tables.
LWChannelID findItemChannel(LWItemID item, const char* name) {
    const HostServices& host = hostServices();
    if (host.items == nullptr || host.channels == nullptr || name == nullptr)
        return 0;
    const LWChanGroupID group = host.items->chanGroup(item);
    if (group == 0)
        return 0;
    // Passing 0 starts the walk at the group's first channel; each channel found then leads to the
    // next.
    for (LWChannelID channel = host.channels->nextChannel(group, 0); channel != 0;
         channel = host.channels->nextChannel(group, channel)) {
        const char* channelName = host.channels->channelName(channel);
        if (channelName != nullptr && std::strcmp(channelName, name) == 0)
            return channel;
    }
    return 0;
}
