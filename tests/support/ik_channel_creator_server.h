// Registers the IK channel creator, the module's one item motion server,
// with a headless host from the module's own libraries, as the host does when
// it loads the module: the activation is called with the host's lookup and
// the record of its class. For the tests that run the module's plug-ins in
// process; kshexport loads the plug-in file.
#pragma once

#include "headless/host.h"

void registerIKChannelCreatorServer(headless::Host& host);
