#pragma once

#include "lw_io.h"

// The exporter's data inside the scene file: the module's preferences and
// every save set of the module's list. Both always succeed as far as the
// host is concerned; problems with the stored data are told to the user.
inline constexpr int kSettingsDataVersion = 17;

void saveSettings(const LWSaveState* state);
// Fills the module's first save set and appends one for each further stored
// set; the last one read ends up active.
void loadSettings(const LWLoadState* state);
