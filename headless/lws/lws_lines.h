// Lines and values of a scene file: splitting the text into lines, a line
// into its keyword and the rest, and the number forms scene files use. Shared
// by the reader and the writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace headless::lws {

struct Line {
    int number = 0;           // 1-based
    std::string_view text;    // without leading and trailing blanks or CR
    std::string_view keyword; // the first token, "" for a blank line
    std::string_view rest;    // what follows the keyword and its blanks
};

struct SplitText {
    std::vector<std::string> lines; // without their LF; a CR before it stays
    bool crlf = false;
    bool finalNewline = false;
};

SplitText splitText(std::string_view text);
Line lineOf(std::string_view raw, int number);

// At most `limit` tokens, so a line of many values costs no more than the
// values asked for (one more tells that there are too many).
std::vector<std::string_view> tokens(std::string_view text, size_t limit = 16);
// What follows the first `count` tokens and the blanks after them.
std::string_view afterTokens(std::string_view text, size_t count);

// Finite decimal numbers (a leading + allowed), decimal int32, and item
// numbers: one to eight hex digits of either case, no prefix.
std::optional<double> toDouble(std::string_view text);
std::optional<int> toInt(std::string_view text);
std::optional<uint32_t> toHex(std::string_view text);
std::string hexNumber(uint32_t value); // eight lower-case digits, as scene files write them

} // namespace headless::lws
