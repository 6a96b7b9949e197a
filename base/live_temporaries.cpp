/*
 * Keeps a fixed table of paths that a signal handler can walk. Registering fills a free slot, and
 * the first slot in use installs the handlers; releasing clears it, and the last one out restores
 * what was there before. Normal code and the handler share the table without a lock, so they
 * depend on the order in which a path and its used flag are written. The POSIX handler passes the
 * signal on to the saved action, while the Windows one restores that action and raises the signal
 * again.
 */
#include "base/live_temporaries.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace base {
namespace {

constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;
#ifdef _WIN32
constexpr int kSignals[] = {SIGINT, SIGTERM}; // what the C runtime raises there
#else
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

struct Slot {
    // Of a type a handler may read even when it interrupts the code that writes it; path counts
    // only while this is nonzero.
    volatile std::sig_atomic_t used = 0;
    char path[kPathBytes] = {};
};

Slot g_Slots[kSlots];
int g_Live = 0; // slots in use; only the writing thread changes it
bool g_Installed[kSignalCount] = {};

int signalIndex(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal)
            return i;
    return -1;
}

#ifdef _WIN32
using Handler = void (*)(int);
Handler g_Previous[kSignalCount];

// Windows' C runtime has no sigaction: the handler is reset before it runs,
// so the previous one is put back and the signal raised again.
extern "C" void removeLiveTemporaries(int signal) {
    for (Slot& slot : g_Slots)
        if (slot.used)
            std::remove(slot.path);
    const int i = signalIndex(signal);
    std::signal(signal, g_Previous[i]);
    std::raise(signal);
}

void installHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        // The C runtime has no call that only looks, so the current handler is learned by
        // replacing it, and an ignored signal is then set back to ignored.
        const Handler current = std::signal(kSignals[i], removeLiveTemporaries);
        if (current == SIG_ERR)
            continue;
        if (current == SIG_IGN) {
            std::signal(kSignals[i], SIG_IGN);
            continue;
        }
        g_Previous[i] = current;
        g_Installed[i] = true;
    }
}

void restoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (!g_Installed[i])
            continue;
        g_Installed[i] = false;
        // Someone who installed a handler after ours keeps it.
        const Handler current = std::signal(kSignals[i], g_Previous[i]);
        if (current != removeLiveTemporaries)
            std::signal(kSignals[i], current);
    }
}

#else
struct sigaction g_Previous[kSignalCount];

extern "C" void removeLiveTemporaries(int signal, siginfo_t* info, void* context) {
    for (Slot& slot : g_Slots)
        if (slot.used)
            ::unlink(slot.path);
    const int i = signalIndex(signal);
    const struct sigaction& previous = g_Previous[i];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
        return;
    }
    // The shell's convention for death by signal: SIGINT, number 2, ends as 130.
    if (previous.sa_handler == SIG_DFL)
        ::_exit(128 + signal);
    if (previous.sa_handler != SIG_IGN)
        previous.sa_handler(signal);
}

void installHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0)
            continue;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction ours {};
        ours.sa_sigaction = removeLiveTemporaries;
        ours.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&ours.sa_mask);
        // All the signals handled here wait while the handler runs, so one does not cut into the
        // cleanup begun for another.
        for (int other : kSignals)
            sigaddset(&ours.sa_mask, other);
        // Saved before ours can run, since the handler reads it.
        g_Previous[i] = current;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        g_Installed[i] = ::sigaction(kSignals[i], &ours, nullptr) == 0;
    }
}

void restoreHandlers() {
    for (int i = 0; i < kSignalCount; ++i) {
        if (!g_Installed[i])
            continue;
        g_Installed[i] = false;
        struct sigaction current {};
        // Someone who installed a handler after ours keeps it.
        if (::sigaction(kSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) &&
            current.sa_sigaction == removeLiveTemporaries)
            ::sigaction(kSignals[i], &g_Previous[i], nullptr);
    }
}

#endif

} // namespace

int registerLiveTemporary(const std::string& path) {
    // The terminating zero needs a byte too, so 4095 characters is the longest path that fits.
    if (path.size() >= kPathBytes)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_Slots[i];
        if (slot.used)
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        // Set only once the path is complete: a signal arriving during the copy finds the slot
        // unused and skips it.
        slot.used = 1;
        if (g_Live++ == 0)
            installHandlers();
        return i;
    }
    return -1;
}

void releaseLiveTemporary(int slot) {
    // Accepts the -1 of a failed registration and a slot already released, so g_Live falls at most
    // once per registration.
    if (slot < 0 || slot >= kSlots || !g_Slots[slot].used)
        return;
    g_Slots[slot].used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--g_Live == 0)
        restoreHandlers();
}

} // namespace base
