// The opening every server activation of the module shares: the version the
// host asks for, the services the server needs, and the record to fill.
#pragma once

#include "lw_interface.h"
#include "lw_types.h"

#include <initializer_list>

// AFUNC_BADVERSION unless the host asks for `expected`. AFUNC_BADGLOBAL when
// one of the services `needed` is missing (they are asked for in order,
// before the module's own services), when the module's host services cannot
// be acquired, or when the host gives no record to fill. AFUNC_OK otherwise.
int checkActivation(int version, int expected, GlobalFunc* global, void* local,
                    std::initializer_list<const char*> needed = {});

// Fills an interface record for a server whose interface is only an options
// call: no panel, no command.
template <typename Interface> void setOptionsInterface(void* local, LWError (*options)(void*)) {
    auto& ui = *static_cast<Interface*>(local);
    ui.panel = 0;
    ui.options = options;
    ui.command = nullptr;
}

// The whole interface activation of such a server. The panels and dialogs
// of the module find the host through the panel toolkit, so the host is
// handed to it here.
int activateOptionsInterface(int version, int expected, GlobalFunc* global, void* local,
                             LWError (*options)(void*));
