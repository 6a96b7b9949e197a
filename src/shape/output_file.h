// The shape file being written. The bytes go to a temporary file beside the
// target, which replaces the target only once everything is written, so a
// failed export leaves the previous file as it was.
#pragma once

#include <fstream>
#include <string>

namespace KSH {

class OutputFile {
public:
    explicit OutputFile(std::string target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False when the target cannot be opened or created.
    bool open();
    std::ostream& stream() { return m_Stream; }
    // Closes the file and puts it in place. False with a reason when that fails
    // (the target is then as it was).
    bool commit(std::string& problem);
    // Drops what was written; the target stays as it was.
    void abandon();

private:
    std::string m_Target;
    std::string m_Written; // the file the stream writes: the temporary, or the target itself
    std::ofstream m_Stream;
    bool m_bTargetExisted = false;
    bool m_bDirect = false; // a device or pipe is written in place: it cannot be replaced
    bool m_bOpen = false;
};

} // namespace KSH
