// Text from files (item, surface and file names, messages that quote them)
// made safe to show on a terminal: control bytes, which could move the
// cursor, recolour or retitle the terminal, become "\xHH".
#pragma once

#include <string>
#include <string_view>

namespace base {

// `text` with every byte below 0x20, DEL, and each byte of `alsoEscaped`
// written as "\xHH" (upper-case hex); every other byte, UTF-8 included, as it is.
std::string escapedText(std::string_view text, std::string_view alsoEscaped = {});

} // namespace base
