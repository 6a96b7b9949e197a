// An output file that is written whole or not at all, and that cannot be
// turned against anyone by what already sits at or beside its path.
//
// The bytes go to a temporary file in the target's folder with a name nobody
// can guess, created exclusively (an existing file or link of that name is
// never opened), with the target's permissions when it exists. Only once it is
// written, flushed to the disk and closed does it replace the target. A target
// that is a symbolic link is written through: the link stays and the file it
// names (even one that does not exist yet) is replaced the same way. A device,
// pipe or other non-regular file is written in place. Nothing appears at the
// target before the commit, so a failed or interrupted write leaves the
// previous file as it was; while the temporary lives, SIGINT, SIGTERM and
// SIGHUP remove it before the process ends (see live_temporaries.h).
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace base {

class SafeOutput {
public:
    explicit SafeOutput(std::string target);
    ~SafeOutput(); // abandons what is not committed
    SafeOutput(const SafeOutput&) = delete;
    SafeOutput& operator=(const SafeOutput&) = delete;

    // False when the target cannot be written; error() says why.
    bool open();
    const std::string& error() const { return m_Error; }
    std::ostream& stream();
    // Puts the file in place. False with a reason when that fails (the target
    // is then as it was).
    bool commit(std::string& problem);
    // Drops what was written; the target stays as it was.
    void abandon();

    // The file the bytes finally reach: the target, or what its links name.
    const std::string& resolvedTarget() const { return m_Resolved; }
    // The temporary being written, empty when there is none (not open, or
    // written in place).
    const std::string& temporary() const { return m_Temporary; }

private:
    class Buffer;

    std::string m_Target;
    std::string m_Resolved;
    std::string m_Temporary;
    std::string m_Error;
    std::unique_ptr<Buffer> m_Buffer;
    std::unique_ptr<std::ostream> m_Stream;
    int m_Slot = -1; // the temporary's place among the live temporaries
    bool m_bOpen = false;
};

// The path the links at `path` finally name (which need not exist), as the
// writer follows them; `path` itself when it is no link. Empty with `problem`
// set when the links loop or cannot be read.
std::string followLinks(std::string path, std::string& problem);

// The whole of `bytes` into `path` through a SafeOutput; false with `problem`
// (which names the path) when it cannot be written.
bool writeFileSafely(const std::string& path, std::string_view bytes, std::string& problem);

} // namespace base
