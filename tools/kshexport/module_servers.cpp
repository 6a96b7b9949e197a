/*
 * Binds one server to its class; the callback asks for the global host when it runs.
 */
#include "module_servers.h"

#include "plugins/ik_channel_creator.h"

void registerModuleServers(headless::Host& host) {
    host.registerServer(LWCLASS_ITEM_MOTION_HANDLER, kIKChannelCreatorServer, [](void* record) {
        return activateIKChannelCreator(kIKChannelCreatorVersion, headless::Host::global(), record, nullptr);
    });
}
