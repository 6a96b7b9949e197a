/*
 * Works out one item's heading, pitch and bank at one moment: the host's rotation parameter is
 * read, the angles under an IK controller are replaced from recorded channels, and the result goes
 * through a matrix and back to angles. An item that matches its goal's orientation takes
 * goalRotation instead, and its IK channels are not read. The channels are keyed while the host
 * steps through the frames, so the sequence exports call runIKPass before they sample.
 */
#include "build/rotation_sampling.h"

#include "host/item_transforms.h"
#include "host/services.h"
#include "plugins/ik_channel_creator.h"

namespace {

// Angles whose controller is IK read the channel the IK channel creator
// keyed while the host stepped through the frames; an angle without its
// channel keeps the parameter's value.
void readSolvedAngles(LWItemID item, LWTime t, double angles[3]) {
    const HostServices& host = hostServices();
    int controllers[3] = {LWMC_KEYFRAMES, LWMC_KEYFRAMES, LWMC_KEYFRAMES};
    host.items->controller(item, LWIP_ROTATION, controllers);
    if (host.channels == nullptr || host.envelopes == nullptr)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        if (controllers[axis] != LWMC_IK)
            continue;
        if (LWChannelID channel = findItemChannel(item, kIKChannelNames[axis]); channel != 0)
            angles[axis] = host.envelopes->evaluate(host.channels->channelEnvelope(channel), t);
    }
}

} // namespace

SampledRotation sampledRotation(LWItemID item, LWTime t) {
    const LWItemInfo* items = hostServices().items;
    if (items == nullptr)
        return {};
    LWDVector angles = {0.0, 0.0, 0.0};
    items->param(item, LWIP_ROTATION, t, angles);
    Hpb hpb;
    const LWItemID goal = items->goal(item);
    if (goal != 0 && (items->flags(item) & LWITEMF_GOAL_ORIENT) != 0) {
        hpb = goalRotation(goal, item, t);
    } else {
        readSolvedAngles(item, t, angles);
        hpb = {angles[0], angles[1], angles[2]};
    }
    ItemMatrix m = identityMatrix();
    itemRotationMatrix(item, t, hpb, m);
    // The angles are read back from the composed matrix, not copied from the inputs, because
    // itemRotationMatrix may have changed them.
    const Hpb composed = hpbFromMatrix(m);
    return {static_cast<float>(composed.heading), static_cast<float>(composed.pitch),
            static_cast<float>(composed.bank)};
}
