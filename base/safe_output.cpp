/*
 * Writes a file through a stream and puts it in place in one step. open() resolves the links, then
 * either opens a device or pipe directly or creates a temporary beside the target; stream() fills
 * a Buffer over that descriptor; commit() drains, syncs, closes and renames, and abandon() drops
 * what was not committed. An empty m_Temporary on an open file marks writing in place, and m_bOpen
 * is true only between a successful open() and the commit() or abandon() that ends it. The Buffer
 * keeps the first write error, which surfaces at commit().
 */
#include "base/safe_output.h"

#include "base/live_temporaries.h"
#include "system_calls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <streambuf>
#include <vector>

namespace base {
namespace {

constexpr int kMaxLinkHops = 40;
constexpr size_t kMaxNameStem = 200; // leaves room for the temporary's suffix in a 255-byte name

std::string reason(int error) {
    return std::strerror(error);
}

// Keeps the root as it is: "/x" gives "/", while "a/b" gives "a" and a bare "x" gives ".".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of(sys::kSeparators);
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.find_last_of(sys::kSeparators);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string unguessableSuffix() {
    std::random_device device;
    // Two 32-bit draws make 64 bits, printed as 16 hex digits; with the dot, .tmp and the ending
    // zero that takes 22 of the 24 bytes.
    const unsigned long long value = (static_cast<unsigned long long>(device()) << 32) ^ device();
    char text[24];
    std::snprintf(text, sizeof text, ".%016llx.tmp", value);
    return text;
}

using sys::SignalsHeld;

} // namespace

// Writes to a file descriptor, remembering the first error.
class SafeOutput::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : m_Fd(fd), m_Bytes(1 << 16) {
        setp(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
    }
    ~Buffer() override { closeFile(); }

    // Writes what is buffered; false once anything failed.
    bool drain() {
        const char* at = pbase();
        // A short write moves the position forward and the loop goes on, while an earlier error
        // skips it: nothing more is written once one part is missing.
        while (at < pptr() && m_Error == 0) {
            const auto n = sys::write(m_Fd, at, static_cast<size_t>(pptr() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_Error = n < 0 ? errno : EIO;
            else
                at += n;
        }
        setp(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
        return m_Error == 0;
    }
    // Flushes to the disk (not for devices and pipes) and closes.
    bool finish(bool toDisk) {
        drain();
        if (m_Error == 0 && toDisk && sys::fsync(m_Fd) != 0)
            m_Error = errno;
        // Closed whatever happened before, and ahead of the rename in commit(), since close() can
        // itself report a failed write.
        closeFile();
        return m_Error == 0;
    }
    void closeFile() {
        if (m_Fd >= 0 && sys::close(m_Fd) != 0 && m_Error == 0)
            m_Error = errno;
        // Makes a second call do nothing: commit(), abandon() and the destructor can each lead
        // here.
        m_Fd = -1;
    }
    int error() const { return m_Error; }

protected:
    int_type overflow(int_type c) override {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    int m_Fd;
    int m_Error = 0;
    std::vector<char> m_Bytes;
};

std::string followLinks(std::string path, std::string& problem) {
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        sys::Stat st{};
        // A path that cannot be examined is returned as it stands, which lets a link name a file
        // yet to be created.
        if (sys::lstat(path.c_str(), &st) != 0 || !sys::isLink(st))
            return path;
        // One byte more than the link's stated length: a result that fills the buffer may be cut
        // short and is refused below.
        std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const auto length = sys::readlink(path.c_str(), text.data(), text.size());
        if (length < 0 || static_cast<size_t>(length) >= text.size()) {
            problem = "cannot read the link " + path;
            return {};
        }
        const std::string named(text.data(), static_cast<size_t>(length));
        // A relative link counts from the folder it lies in: a/link naming b.ksh leads to a/b.ksh.
        path = !named.empty() && named.front() == '/' ? named : folderOf(path) + "/" + named;
    }
    problem = path + ": too many levels of symbolic links";
    return {};
}

SafeOutput::SafeOutput(std::string target) : m_Target(std::move(target)) {}

SafeOutput::~SafeOutput() {
    abandon();
}

bool SafeOutput::open() {
    abandon();
    m_Error.clear();
    m_Resolved = followLinks(m_Target, m_Error);
    // No message from followLinks() means the target itself was an empty path.
    if (m_Resolved.empty()) {
        if (m_Error.empty())
            m_Error = "the path names no file";
        return false;
    }
    sys::Stat st{};
    const bool exists = sys::stat(m_Resolved.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        m_Error = reason(errno);
        return false;
    }
    int fd = -1;
    if (exists && S_ISDIR(st.st_mode)) {
        m_Error = "it is a folder";
        return false;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or pipe cannot be replaced: it is written in place.
        fd = sys::open(m_Resolved.c_str(), O_WRONLY | sys::kNoTerminal | sys::kCloseOnExec);
        if (fd < 0) {
            m_Error = reason(errno);
            return false;
        }
    } else {
        // The target itself must be writable, not just its folder.
        if (exists && !sys::writable(m_Resolved.c_str())) {
            m_Error = reason(errno);
            return false;
        }
        // The name takes at most 1 + 200 + 21 = 222 bytes: the leading dot, the stem and the
        // suffix.
        const std::string stem = "." + nameOf(m_Resolved).substr(0, kMaxNameStem);
        // The temporary shares the target's folder because rename() cannot move a file between
        // file systems.
        const std::string folder = folderOf(m_Resolved) + "/";
        // A new file gets 0666 less the umask; a replacement starts as 0600 until fchmod() below
        // gives it the old mode.
        const int mode = exists ? (st.st_mode & 07777) : 0666;
        // A signal between the file's creation and its registration would
        // leave it behind: the signals wait until it is registered.
        const SignalsHeld held;
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            std::string name = folder + stem + unguessableSuffix();
            // Never an existing file, never through a link, not inherited by children.
            fd =
                sys::open(name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | sys::kNoFollow | sys::kCloseOnExec | sys::kNoTerminal,
                          exists ? 0600 : mode);
            if (fd >= 0)
                m_Temporary = std::move(name);
            else if (errno != EEXIST)
                break;
        }
        if (fd < 0) {
            m_Error = reason(errno);
            return false;
        }
        m_Slot = registerLiveTemporary(m_Temporary);
        // The umask does not apply: the replaced file's permissions carry over.
        if (exists)
            sys::fchmod(fd, mode);
    }
    m_Buffer = std::make_unique<Buffer>(fd);
    m_Stream = std::make_unique<std::ostream>(m_Buffer.get());
    m_bOpen = true;
    return true;
}

std::ostream& SafeOutput::stream() {
    if (!m_Stream) {
        // Not open: a stream that takes nothing, so callers need no check.
        m_Stream = std::make_unique<std::ostream>(nullptr);
    }
    return *m_Stream;
}

bool SafeOutput::commit(std::string& problem) {
    if (!m_bOpen) {
        problem = m_Error.empty() ? "the file is not open" : m_Error;
        return false;
    }
    const bool inPlace = m_Temporary.empty();
    m_Stream->flush();
    if (!m_Buffer->finish(!inPlace) || m_Stream->bad()) {
        const int error = m_Buffer->error();
        problem = "the file could not be written completely (" +
                  (error == 0 ? std::string("is the disk full?") : reason(error)) + ")";
        abandon();
        return false;
    }
    if (!inPlace && sys::rename(m_Temporary.c_str(), m_Resolved.c_str()) != 0) {
        problem = "the new file could not replace the old one (" + reason(errno) + ")";
        abandon();
        return false;
    }
    // Released only after the rename: a signal before this finds the temporary's name gone and
    // leaves the new target alone, while releasing earlier could leave the temporary behind.
    releaseLiveTemporary(m_Slot);
    m_Slot = -1;
    m_Temporary.clear();
    m_bOpen = false;
    return true;
}

void SafeOutput::abandon() {
    // After a commit there is nothing to drop, so the destructor leaves the finished file alone.
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (m_Buffer)
        m_Buffer->closeFile();
    if (!m_Temporary.empty())
        sys::unlink(m_Temporary.c_str());
    releaseLiveTemporary(m_Slot);
    m_Slot = -1;
    m_Temporary.clear();
}

bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& problem) {
    SafeOutput file(path);
    if (!file.open()) {
        problem = "cannot open " + path + " for writing: " + file.error();
        return false;
    }
    // A failed write is not tested here: the stream and its buffer remember it, and commit()
    // reports it.
    file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string why;
    if (!file.commit(why)) {
        problem = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

} // namespace base
