// The IK setup command ("Setup for IK"): applies the IK channel creator to
// every object and bone whose rotation is IK-controlled, and removes it, with
// its KSHIK channels, from every other one. Reports on its own progress
// monitor.
#pragma once

void runIKSetup();
