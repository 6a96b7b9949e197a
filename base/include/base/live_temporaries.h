// The temporary files being written right now, removed when the process is
// ended by SIGINT, SIGTERM or SIGHUP.
//
// The paths sit in fixed buffers, so the signal handler only reads memory
// that is never allocated or freed, calls unlink() and ends the process with
// _exit(128 + signal), all of which are safe in a handler. The handlers are
// installed while at least one temporary lives and the previous ones put back
// after the last; a signal a program ignores stays ignored, and a handler of
// its own is called after the temporaries are removed. SIGKILL cannot be
// caught: it leaves the temporary (a hidden file with an unguessable name
// beside the target), never a partial target.
#pragma once

#include <string>

namespace base {

// The slot that holds `path`, or -1 when it cannot be kept (too long, or too
// many at once): the file is then written all the same, only not removed on
// a signal.
int registerLiveTemporary(const std::string& path);
// The file is gone or in place: a signal no longer removes it.
void releaseLiveTemporary(int slot);

} // namespace base
