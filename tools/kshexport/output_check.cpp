#include "output_check.h"

#include "base/escaped_text.h"
#include "base/safe_output.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;

// What makes two paths one file: device and inode when it exists, else the
// absolute path it would be created at.
std::optional<std::string> identity(const std::string& path) {
#ifndef _WIN32 // Windows' C runtime gives every file inode 0: the path tells there
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
#endif
    std::string problem;
    const std::string named = base::followLinks(path, problem);
    if (named.empty())
        return std::nullopt; // the writer refuses it itself
    std::error_code ec;
    const fs::path absolute = fs::weakly_canonical(fs::absolute(named, ec), ec);
    if (ec)
        return std::nullopt;
#ifdef _WIN32
    // Names differing in case only are one file there.
    std::string folded = absolute.string();
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "path:" + folded;
#else
    return "path:" + absolute.string();
#endif
}

std::string shown(const RunFile& file) {
    return file.role + " " + base::escapedText(file.path);
}

} // namespace

std::string clashingFiles(const std::vector<RunFile>& outputs, const std::vector<RunFile>& inputs) {
    std::unordered_map<std::string, const RunFile*> inputOf;
    for (const RunFile& input : inputs)
        if (std::optional<std::string> id = identity(input.path))
            inputOf.emplace(*id, &input);
    std::unordered_map<std::string, const RunFile*> outputOf;
    for (const RunFile& output : outputs) {
        const std::optional<std::string> id = identity(output.path);
        if (!id)
            continue;
        // A device written twice (/dev/null) destroys nothing.
        struct stat st {};
        const bool device = ::stat(output.path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
        if (const auto in = inputOf.find(*id); in != inputOf.end())
            return shown(output) + " is the same file as " + shown(*in->second) + ", which it would destroy";
        if (const auto [earlier, fresh] = outputOf.emplace(*id, &output); !fresh && !device)
            return shown(output) + " and " + shown(*earlier->second) + " name the same file";
    }
    return {};
}
