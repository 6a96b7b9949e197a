#include "input_kind.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The first bytes as a user can read them: printable ASCII as it is, the
// rest as \xNN, so that a binary file does not reach the terminal raw.
std::string shown(const char* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

} // namespace

InputKind inputKind(const std::string& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return InputKind::Other;
    }
    char head[12] = {};
    in.read(head, sizeof head);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    if (got >= 4 && std::memcmp(head, "LWSC", 4) == 0)
        return InputKind::Scene;
    if (got == sizeof head && std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "LWO2", 4) == 0)
        return InputKind::Object;
    problem = path + " is neither a scene file (LWSC) nor an object file (FORM....LWO2): " +
              (got == 0 ? std::string("it is empty") : "it starts with \"" + shown(head, got) + "\"");
    return InputKind::Other;
}
