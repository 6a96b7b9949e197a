// Progress monitors, echoed to the host's log stream when it has one.
#include "headless/services/host_access.h"

#include <ostream>

namespace headless {

// ---- "LWLMonFuncs"

MonitorRecord* HostAccess::monitor(LWMonitorID id) {
    Host* h = host();
    return h ? live(h->monitors_, id) : nullptr;
}

// The record takes its id from the scene's handle counter and is copied into the host's list. With
// no host nothing is recorded and the result is 0.
LWMonitorID HostAccess::monitorCreate() {
    Host* h = host();
    if (h == nullptr) {
        return 0;
    }
    MonitorRecord m;
    m.id = h->scene_.newHandle();
    h->monitors_.push_back(m);
    return m.id;
}

// Of the history file only its presence is noted; the name itself is not kept.
void HostAccess::monitorSetup(LWMonitorID id, const char* title, unsigned int flags, const char* history) {
    if (MonitorRecord* m = monitor(id)) {
        m->title = text(title);
        m->flags = flags;
        m->hasHistoryFile = history != nullptr;
        m->setUp = true;
        if (std::ostream* echo = host()->echo_) {
            *echo << "== " << m->title << " ==\n";
        }
    }
}

// Total and first text are stored before the echo, which shows progress as zero of the total, such
// as [0/20] for a total of 20.
void HostAccess::monitorInit(LWMonitorID id, unsigned int total, const char* first) {
    if (MonitorRecord* m = monitor(id)) {
        m->total = total;
        m->firstText = text(first);
        m->initialised = true;
        if (std::ostream* echo = host()->echo_) {
            *echo << "[0/" << total << "] " << m->firstText << '\n';
        }
    }
}

int HostAccess::monitorStep(LWMonitorID id, unsigned int increment, const char* line) {
    MonitorRecord* m = monitor(id);
    if (m == nullptr) {
        return 0;
    }
    // The step is stored first, since the echo below takes its text from the end of the list.
    m->steps.push_back(MonitorStep{increment, text(line)});
    if (std::ostream* echo = host()->echo_) {
        // A step that adds nothing is echoed as an indented line without a counter.
        if (increment == 0) {
            *echo << "    " << m->steps.back().text << '\n';
        } else {
            *echo << '[' << m->position() << '/' << m->total << "] " << m->steps.back().text << '\n';
        }
    }
    // 1 tells the caller to abort. The step has been recorded by then, so an aborted run still
    // shows the line it stopped at.
    return host()->monitorAbort_ ? 1 : 0;
}

void HostAccess::monitorDone(LWMonitorID id) {
    if (MonitorRecord* m = monitor(id)) {
        m->done = true;
    }
}

void HostAccess::monitorDestroy(LWMonitorID id) {
    if (MonitorRecord* m = monitor(id)) {
        // The record is flagged and stays in the list, so its steps remain there.
        m->destroyed = true;
    }
}

} // namespace headless
