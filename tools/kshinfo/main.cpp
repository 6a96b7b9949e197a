// kshinfo: describes a shape file (.ksh) or a sequence file (.kam) and checks
// that it reads whole. It is the tool to run when the engine refuses a file,
// so every failure says where the file breaks and why.
#include "report.h"
#include "sequence_file_reader.h"
#include "shape_file_reader.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitBadFile = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage = "usage: kshinfo FILE [--json] [--kind ksh|kam]\n"
                               "\n"
                               "Describes a shape file (.ksh) or a sequence file (.kam) and checks that it\n"
                               "reads whole. The kind follows the file's extension unless --kind is given.\n"
                               "\n"
                               "  --json         print the description as one JSON document\n"
                               "  --kind KIND    read FILE as KIND, ksh or kam\n"
                               "  --help         print this text\n"
                               "\n"
                               "Exit status: 0 the file is whole and consistent, 1 it is not (the message\n"
                               "names the section and byte where it breaks), 2 usage error.\n";

enum class Kind { Shape, Sequence };

struct Options {
    std::string file;
    bool json = false;
    std::optional<Kind> kind;
    bool help = false;
};

std::optional<Kind> kindNamed(std::string_view name) {
    if (name == "ksh") {
        return Kind::Shape;
    }
    if (name == "kam") {
        return Kind::Sequence;
    }
    return std::nullopt;
}

std::optional<Kind> kindOfExtension(const std::string& file) {
    const auto dot = file.find_last_of('.');
    const auto slash = file.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = file.substr(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return kindNamed(extension);
}

// Returns the options, or an error text for a usage error.
std::optional<Options> parse(int argc, char** argv, std::string& error) {
    Options options;
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--kind" || arg.starts_with("--kind=")) {
            std::string_view value;
            if (arg == "--kind") {
                if (i + 1 >= argc) {
                    error = "--kind needs a value, ksh or kam";
                    return std::nullopt;
                }
                value = argv[++i];
            } else {
                value = arg.substr(7);
            }
            options.kind = kindNamed(value);
            if (!options.kind) {
                error = "unknown kind '" + std::string(value) + "', expected ksh or kam";
                return std::nullopt;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + std::string(arg) + "'";
            return std::nullopt;
        } else if (haveFile) {
            error = "only one FILE can be given";
            return std::nullopt;
        } else {
            options.file = std::string(arg);
            haveFile = true;
        }
    }
    if (!options.help && !haveFile) {
        error = "no FILE given";
        return std::nullopt;
    }
    return options;
}

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(readErrno);
        return false;
    }
    return true;
}

template <typename Info, typename Summary, typename Json>
int report(const kshinfo::ReadResult<Info>& result, const Options& options, Summary summary, Json json) {
    if (!result.file) {
        std::cerr << "kshinfo: " << options.file << ": " << result.error << "\n";
        return kExitBadFile;
    }
    if (options.json) {
        // Names are the file's bytes and need not be UTF-8.
        std::cout << json(*result.file).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        std::cout << options.file << ": " << summary(*result.file);
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<Options> options = parse(argc, argv, error);
    if (!options) {
        std::cerr << "kshinfo: " << error << "\n" << kUsage;
        return kExitUsage;
    }
    if (options->help) {
        std::cout << kUsage;
        return kExitOk;
    }
    const std::optional<Kind> kind = options->kind ? options->kind : kindOfExtension(options->file);
    if (!kind) {
        std::cerr << "kshinfo: cannot tell the kind of " << options->file
                  << " from its extension; give --kind ksh or --kind kam\n"
                  << kUsage;
        return kExitUsage;
    }
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(options->file, bytes, error)) {
        std::cerr << "kshinfo: " << error << "\n";
        return kExitBadFile;
    }
    if (*kind == Kind::Shape) {
        return report(kshinfo::readShapeFile(bytes), *options, kshinfo::shapeSummary, kshinfo::shapeJson);
    }
    return report(kshinfo::readSequenceFile(bytes), *options, kshinfo::sequenceFileSummary,
                  kshinfo::sequenceFileJson);
}
