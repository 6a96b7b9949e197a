/*
 * Copies a file in 64 KiB chunks onto the end of the caller's vector, closing it on success and
 * read failure alike.
 */
#include "whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kshinfo {

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    // Zero means end of file or an error; ferror tells them apart.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(file) != 0;
    // Saved now because fclose may overwrite errno.
    const int readErrno = errno;
    std::fclose(file);
    // Chunks appended before the failure stay in `bytes`.
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(readErrno);
        return false;
    }
    return true;
}

} // namespace kshinfo
