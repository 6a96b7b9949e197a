/*
 * Copies text byte by byte, spelling the chosen bytes out in hex.
 */
#include "base/escaped_text.h"

namespace base {

std::string escapedText(std::string_view text, std::string_view alsoEscaped) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char byte : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control bytes.
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 || c == 0x7F || alsoEscaped.find(byte) != std::string_view::npos) {
            out += "\\x";
            // 0x1B gives the digits 1 and 11, so \x1B.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += byte;
        }
    }
    return out;
}

} // namespace base
