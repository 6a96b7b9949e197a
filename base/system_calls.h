// The file and signal calls of the safe writer, by their POSIX names, for
// each platform: POSIX's own, or Windows' C runtime and Win32 calls with
// the same contract where Windows has the concept, and what stands in for it
// where it has not (no symbolic links are followed, no permission bits
// carried over, no signals held; replacing a file is MoveFileEx, which
// rename() is not there). Private to base/.
#pragma once

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace base::sys {

constexpr int kNoFollow = 0; // creating exclusively never opens a link's target there
constexpr int kCloseOnExec = _O_NOINHERIT;
constexpr int kNoTerminal = 0;
// The separators of a path's folders.
constexpr const char* kSeparators = "/\\";

inline int open(const char* path, int flags, int mode = 0) {
    (void)mode; // no permission bits: a new file is writable
    return ::_open(path, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
inline long write(int fd, const char* bytes, size_t count) {
    return ::_write(fd, bytes, static_cast<unsigned>(count > 0x40000000 ? 0x40000000 : count));
}
inline int fsync(int fd) {
    return ::_commit(fd);
}
inline int close(int fd) {
    return ::_close(fd);
}
using Stat = struct ::stat;
inline int stat(const char* path, Stat* st) {
    return ::stat(path, st);
}
inline int lstat(const char* path, Stat* st) {
    return ::stat(path, st);
}
inline bool isLink(const Stat&) {
    return false;
}
inline long readlink(const char*, char*, size_t) {
    errno = EINVAL;
    return -1;
}
inline bool writable(const char* path) {
    return ::_access(path, 2) == 0;
}
inline int fchmod(int, int) {
    return 0;
}
inline int rename(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED || GetLastError() == ERROR_SHARING_VIOLATION ? EACCES : EIO;
    return -1;
}
inline int unlink(const char* path) {
    return ::_unlink(path);
}

// Nothing to hold back: the console's interrupt arrives on a thread of its own.
class SignalsHeld {
public:
    SignalsHeld() {}
    ~SignalsHeld() {}
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

} // namespace base::sys

#else

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base::sys {

constexpr int kNoFollow = O_NOFOLLOW;
constexpr int kCloseOnExec = O_CLOEXEC;
constexpr int kNoTerminal = O_NOCTTY;
constexpr const char* kSeparators = "/";

using ::close;
using ::fchmod;
using ::fsync;
using ::lstat;
using ::open;
using ::readlink;
using ::rename;
using ::unlink;
using ::write;
using Stat = struct ::stat;
inline int stat(const char* path, Stat* st) {
    return ::stat(path, st);
}
inline bool isLink(const Stat& st) {
    return S_ISLNK(st.st_mode);
}
inline bool writable(const char* path) {
    return ::access(path, W_OK) == 0;
}

// Holds back the signals that remove live temporaries for its lifetime.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signal);
        ::pthread_sigmask(SIG_BLOCK, &held, &m_Previous);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_Previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_Previous;
};

} // namespace base::sys

#endif
