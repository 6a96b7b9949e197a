// Four-character chunk IDs, kept as the big-endian 32-bit value of their
// bytes so that they compare and switch as integers.
#pragma once

#include <cstdint>
#include <string>

namespace headless::lwo2 {

using Id = uint32_t;

constexpr Id toId(const char (&text)[5]) {
    return static_cast<Id>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<Id>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<Id>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<Id>(static_cast<unsigned char>(text[3]));
}

// The ID as text for messages; an ID with bytes outside printable ASCII
// (a sign of a damaged or misaligned file) shows as hex.
inline std::string idText(Id id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((id >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E) {
            static const char digits[] = "0123456789ABCDEF";
            std::string hex = "0x";
            for (int nibble = 28; nibble >= 0; nibble -= 4)
                hex += digits[(id >> nibble) & 0xF];
            return hex;
        }
        text += c;
    }
    return text;
}

} // namespace headless::lwo2
