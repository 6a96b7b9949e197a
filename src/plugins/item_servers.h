// Applying and removing an item's servers through host commands, and
// deleting a channel of an item's group.
#pragma once

#include "lw_types.h"

// Applies the server (class and name, e.g. "ItemMotionHandler") to the item
// unless one of that exact name is already applied; true when it applied it.
bool applyItemServer(LWItemID item, const char* className, const char* name);

// Removes every application of the server from the item; true when it
// removed at least one.
bool removeItemServer(LWItemID item, const char* className, const char* name);

// Destroys the envelope of the item's first channel named exactly `name`;
// true when there was one.
bool deleteItemChannel(LWItemID item, const char* name);
