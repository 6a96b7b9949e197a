/*
 * Tracks which host is the current one, and sums up, clears and echoes the records of what the
 * module did.
 */
#include "headless/host.h"

#include <algorithm>
#include <numeric>

namespace headless {

namespace {
Host* g_current = nullptr;
}

unsigned int MonitorRecord::position() const {
    return std::accumulate(steps.begin(), steps.end(), 0u,
                           [](unsigned int sum, const MonitorStep& s) { return sum + s.increment; });
}

std::vector<std::string> MonitorRecord::lines() const {
    std::vector<std::string> out;
    // The first text counts once the monitor was initialised, even when it is empty.
    if (initialised) {
        out.push_back(firstText);
    }
    for (const MonitorStep& s : steps) {
        out.push_back(s.text);
    }
    return out;
}

Host::Host() {
    makeCurrent();
}

Host::~Host() {
    // Destroying an older host must not unseat a newer one that has become current.
    if (g_current == this) {
        g_current = nullptr;
    }
}

Host* Host::current() {
    return g_current;
}

void Host::makeCurrent() {
    g_current = this;
}

// The selection, the rasters and the list of files read are kept.
void Host::clearRecords() {
    lookups_.clear();
    messages_.clear();
    monitors_.clear();
    commands_.clear();
    instanceUpdates_.clear();
}

void Host::noteFileRead(const std::string& path) {
    // A path read again keeps its first place; paths are compared as plain text.
    if (std::find(filesRead_.begin(), filesRead_.end(), path) == filesRead_.end()) {
        filesRead_.push_back(path);
    }
}

void Host::echoMessage(const Message& m) const {
    if (echo_ == nullptr) {
        return;
    }
    const char* kind = m.kind == Message::Kind::Info    ? "info"
                       : m.kind == Message::Kind::Error ? "error"
                                                        : "question";
    *echo_ << kind << ": ";
    if (!m.title.empty()) {
        *echo_ << m.title << ": ";
    }
    *echo_ << m.line1;
    if (!m.line2.empty()) {
        *echo_ << "\n    " << m.line2;
    }
    *echo_ << '\n';
}

} // namespace headless
