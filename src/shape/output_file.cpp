#include "shape/output_file.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace KSH {

OutputFile::OutputFile(std::string target) : m_Target(std::move(target)) {}

OutputFile::~OutputFile() {
    abandon();
}

bool OutputFile::open() {
    std::error_code ec;
    // Write through a link, so that the link itself stays.
    if (fs::is_symlink(m_Target, ec)) {
        fs::path resolved = fs::weakly_canonical(m_Target, ec);
        if (!ec)
            m_Target = resolved.string();
    }
    fs::file_status status = fs::status(m_Target, ec);
    m_bTargetExisted = fs::exists(status);
    m_bDirect = m_bTargetExisted && !fs::is_regular_file(status);
    if (m_bDirect) {
        m_Written = m_Target;
    } else {
        // The target must be writable itself, not just its folder; opening it
        // to append changes nothing in it.
        std::ofstream probe(m_Target, std::ios::binary | std::ios::app);
        if (!probe.is_open())
            return false;
        probe.close();
        m_Written = m_Target + ".part";
    }
    m_Stream.open(m_Written, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!m_Stream.is_open()) {
        if (!m_bTargetExisted)
            fs::remove(m_Target, ec);
        return false;
    }
    m_bOpen = true;
    return true;
}

bool OutputFile::commit(std::string& problem) {
    m_Stream.close();
    if (m_Stream.fail()) {
        problem = "the file could not be written completely (is the disk full?)";
        abandon();
        return false;
    }
    if (!m_bDirect) {
        std::error_code ec;
        if (m_bTargetExisted)
            fs::permissions(m_Written, fs::status(m_Target, ec).permissions(), ec);
        fs::rename(m_Written, m_Target, ec);
        if (ec) {
            problem = "the new file could not replace the old one (" + ec.message() + ")";
            abandon();
            return false;
        }
    }
    m_bOpen = false;
    return true;
}

// Only while the file is open: after a commit the target is the new file.
void OutputFile::abandon() {
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (m_Stream.is_open())
        m_Stream.close();
    if (m_bDirect)
        return;
    std::error_code ec;
    fs::remove(m_Written, ec);
    if (!m_bTargetExisted)
        fs::remove(m_Target, ec);
}

} // namespace KSH
