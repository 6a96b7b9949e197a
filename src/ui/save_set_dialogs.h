// The save-set band of the "Global" tab: choosing, creating, renaming and
// deleting save sets, with their two small name forms.
#pragma once

#include "lw_panels.h"

// "Save Set:" popup items: one per save set, showing its name.
int saveSetCount(void* data);
const char* saveSetName(void* data, int index);

void saveSetEvent(LWControl* control, void* data);
void newSaveSetEvent(LWControl* control, void* data);
void renameSaveSetEvent(LWControl* control, void* data);
void deleteSaveSetEvent(LWControl* control, void* data);
