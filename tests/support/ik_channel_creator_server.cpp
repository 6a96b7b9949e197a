/*
 * Wraps the creator's activation in a lambda taking only the record, supplying version, lookup and
 * a null last argument.
 */
#include "support/ik_channel_creator_server.h"

#include "plugins/ik_channel_creator.h"

void registerIKChannelCreatorServer(headless::Host& host) {
    host.registerServer(LWCLASS_ITEM_MOTION_HANDLER, kIKChannelCreatorServer, [](void* record) {
        return activateIKChannelCreator(kIKChannelCreatorVersion, headless::Host::global(), record, nullptr);
    });
}
