/*
 * Finds the exporter's plug-in file from a requested name or, failing that, from the running
 * program's own path, taking the first candidate that exists.
 */
#include "plugin_location.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string exporterPluginFile(const std::string& requested) {
    if (!requested.empty())
        return requested;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path beside = self.parent_path() / kPluginFileName;
    if (!error && fs::exists(beside, error))
        return beside.string();
    // A program at /opt/k/bin/tool gives /opt/k/lib/kestrel/ here: the first parent is bin, the
    // second the prefix.
    const fs::path installed = self.parent_path().parent_path() / "lib" / "kestrel" / kPluginFileName;
    if (!error && fs::exists(installed, error))
        return installed.string();
#ifdef KESTREL_DEFAULT_PLUGIN_FILE
    if (fs::exists(KESTREL_DEFAULT_PLUGIN_FILE, error))
        return KESTREL_DEFAULT_PLUGIN_FILE;
#endif
    return error ? std::string(kPluginFileName) : beside.string();
}
