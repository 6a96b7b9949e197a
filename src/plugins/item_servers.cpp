#include "plugins/item_servers.h"

#include "host/services.h"
#include "plugins/ik_channel_creator.h"

#include <cstdio>
#include <cstring>

namespace {

// The 1-based index of the item's first server of the class with that name,
// 0 when it has none.
int serverIndex(LWItemID item, const char* className, const char* name) {
    const LWItemInfo* items = hostServices().items;
    if (items == nullptr)
        return 0;
    for (int i = 1;; ++i) {
        const char* server = items->server(item, className, i);
        if (server == nullptr)
            return 0;
        if (std::strcmp(server, name) == 0)
            return i;
    }
}

bool run(const char* command) {
    LWCommandFunc* commands = hostServices().command;
    return commands != nullptr && commands(command) != 0;
}

bool selectItem(LWItemID item) {
    char command[32];
    std::snprintf(command, sizeof command, "SelectItem %x", static_cast<unsigned int>(item));
    return run(command);
}

} // namespace

bool applyItemServer(LWItemID item, const char* className, const char* name) {
    if (serverIndex(item, className, name) != 0)
        return false;
    char command[600];
    std::snprintf(command, sizeof command, "ApplyServer %s %s", className, name);
    selectItem(item);
    run(command);
    return true;
}

bool removeItemServer(LWItemID item, const char* className, const char* name) {
    bool removed = false;
    // Indices move down after a removal, so every removal starts the scan over.
    for (int index = serverIndex(item, className, name); index != 0;
         index = serverIndex(item, className, name)) {
        char command[600];
        std::snprintf(command, sizeof command, "RemoveServer %s %i", className, index);
        selectItem(item);
        // A host that refuses would be asked again for ever.
        if (!run(command))
            break;
        removed = true;
    }
    return removed;
}

bool deleteItemChannel(LWItemID item, const char* name) {
    const HostServices& host = hostServices();
    LWChannelID channel = findItemChannel(item, name);
    if (channel == 0 || host.envelopes == nullptr)
        return false;
    host.envelopes->destroy(host.channels->channelEnvelope(channel));
    return true;
}
