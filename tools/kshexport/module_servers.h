// Registers the module's servers with a headless host from the module's own
// libraries, as the host does when it loads the module: each activation is
// called with the host's lookup and the record of its class. For the tests
// of the module's plug-ins in process; kshexport loads the plug-in file.
#pragma once

#include "headless/host.h"

void registerModuleServers(headless::Host& host);
