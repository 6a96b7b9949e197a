/*
 * Holds at most one monitor as a pair: its id, where 0 means closed, and the function table that
 * created it. Both are set and cleared together, so stepping and closing test only the id before
 * using the table.
 */
#include "host/progress.h"

#include "host/services.h"

namespace {

// The table the monitor was created with, so that it is closed through the
// same host that opened it.
const LWLMonFuncs* g_funcs = nullptr;
LWMonitorID g_monitor = 0;

} // namespace

void openProgress(const char* title, unsigned int flags, unsigned int total, const char* text) {
    const LWLMonFuncs* funcs = hostServices().monitor;
    if (g_monitor != 0 || funcs == nullptr) {
        return;
    }
    LWMonitorID monitor = funcs->create();
    // Neither global has been touched yet, so after a failed create later steps and the close do
    // nothing.
    if (monitor == 0) {
        return;
    }
    funcs->setup(monitor, title, flags, nullptr);
    funcs->init(monitor, total, text);
    g_funcs = funcs;
    g_monitor = monitor;
}

void stepProgress(unsigned int increment, const char* text) {
    if (g_monitor != 0) {
        g_funcs->step(g_monitor, increment, text);
    }
}

void closeProgress() {
    if (g_monitor == 0) {
        return;
    }
    g_funcs->done(g_monitor);
    g_funcs->destroy(g_monitor);
    forgetProgressMonitor();
}

bool progressOpen() {
    return g_monitor != 0;
}

void forgetProgressMonitor() {
    g_funcs = nullptr;
    g_monitor = 0;
}
