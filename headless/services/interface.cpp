// What the module tells the user and asks of the host: messages, commands,
// instance updates and the viewports.
#include "headless/services/host_access.h"

#include <utility>

namespace headless {

// ---- "Info Messages 2"

void HostAccess::message(Message::Kind kind, const char* title, const char* line1, const char* line2) {
    if (Host* h = host()) {
        Message m{kind, title ? title : "", text(line1), text(line2)};
        h->echoMessage(m);
        h->messages_.push_back(std::move(m));
    }
}

void HostAccess::info(const char* a, const char* b) {
    message(Message::Kind::Info, nullptr, a, b);
}

void HostAccess::error(const char* a, const char* b) {
    message(Message::Kind::Error, nullptr, a, b);
}

int HostAccess::okCancel(const char* title, const char* a, const char* b) {
    message(Message::Kind::OkCancel, title, a, b);
    Host* h = host();
    // The scripted user answers first (panels.h); without a script, the
    // host's standing answer.
    return h && h->panels_.answerQuestion(text(title)).value_or(h->okCancelAnswer_) ? 1 : 0;
}

// ---- "LW Command Interface"

int HostAccess::command(const char* line) {
    Host* h = host();
    return h && line && h->runCommand(line) ? 1 : 0;
}

// ---- "Instance Update"

int HostAccess::instanceUpdate(const char* className, void* instance) {
    Host* h = host();
    if (h == nullptr) {
        return 0;
    }
    h->instanceUpdates_.push_back(InstanceUpdate{text(className), instance});
    return 1;
}

// ---- "LW Viewport Info"

int HostAccess::numViewports() {
    return host() ? 1 : 0;
}

int HostAccess::viewType(int) {
    return 0;
}

} // namespace headless
