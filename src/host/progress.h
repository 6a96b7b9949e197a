// The host's progress monitor, one at a time for the whole module. Builders
// report their steps and non-fatal conditions here; every call does nothing
// when the host has no monitor service.
#pragma once

// Creates, sets up (no history file) and starts a monitor over `total` steps
// showing `text`. Does nothing while a monitor is open or when the host cannot
// create one.
void openProgress(const char* title, unsigned int flags, unsigned int total, const char* text);

// Advances the open monitor by `increment` and shows `text`; an increment of
// 0 only shows the line. Does nothing without an open monitor. A user's
// request to stop is not honoured.
void stepProgress(unsigned int increment, const char* text);

// Finishes and destroys the open monitor.
void closeProgress();

bool progressOpen();

// Drops the open monitor without telling the host (used when the services
// are reset, after which the old monitor's host may be gone).
void forgetProgressMonitor();
