// Registers the module's servers with a headless host, as the host does when
// it loads the module: each activation is called with the host's lookup and
// the record of its class.
#pragma once

#include "headless/host.h"

void registerModuleServers(headless::Host& host);
