/*
 * Cuts scene text into lines, lines into words parted by blanks, and words into numbers; a word
 * that is not wholly a number in range gives an empty optional. splitText copies each line into a
 * string of its own, but lineOf, tokens and afterTokens return views into the text they are given,
 * so that text must outlive their results. Nothing here keeps state between calls.
 */
#include "headless/lws/lws_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace headless::lws {

namespace {

// LF is left out because splitText cuts at it. CR counts as a blank, which is how trim drops the
// one that a CR LF file leaves on its lines.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view skipBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

size_t tokenEnd(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && !isBlank(s[i])) {
        ++i;
    }
    return i;
}

} // namespace

SplitText splitText(std::string_view text) {
    SplitText out;
    // Reserved whole: a vector grown line by line would hold twice the lines at its peak.
    out.lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // An LF ends a line and does not start another: "a", LF, "b", LF gives two lines, not an empty
    // third. Empty text gives no lines.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            out.lines.emplace_back(text.substr(start));
            break;
        }
        out.lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    out.finalNewline = !text.empty() && text.back() == '\n';
    out.crlf = !out.lines.empty() && !out.lines.front().empty() && out.lines.front().back() == '\r';
    return out;
}

Line lineOf(std::string_view raw, int number) {
    Line line;
    line.number = number;
    line.text = trim(raw);
    const size_t end = tokenEnd(line.text);
    line.keyword = line.text.substr(0, end);
    line.rest = skipBlanks(line.text.substr(end));
    return line;
}

std::vector<std::string_view> tokens(std::string_view text, size_t limit) {
    std::vector<std::string_view> out;
    for (text = skipBlanks(text); !text.empty() && out.size() < limit; text = skipBlanks(text)) {
        const size_t end = tokenEnd(text);
        out.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return out;
}

std::string_view afterTokens(std::string_view text, size_t count) {
    text = skipBlanks(text);
    for (size_t i = 0; i < count && !text.empty(); ++i) {
        text = skipBlanks(text.substr(tokenEnd(text)));
    }
    return text;
}

namespace {

// The whole text as one decimal number, with a leading '+' allowed.
template <class Number> std::optional<Number> wholeDecimal(std::string_view text) {
    // from_chars refuses a leading '+', so it is removed here: "+5" is read as "5". "+-5" keeps
    // its plus and therefore fails instead of passing as -5.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    Number value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<double> toDouble(std::string_view text) {
    const std::optional<double> value = wholeDecimal<double>(text);
    // from_chars also accepts words such as "inf" and "nan", which are turned away here.
    if (value && !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> toInt(std::string_view text) {
    return wholeDecimal<int>(text);
}

std::optional<uint32_t> toHex(std::string_view text) {
    uint32_t value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length is tested as well as the overflow: "000000001" would fit the value but has nine
    // digits. "0x1" fails because parsing stops at the 'x'.
    if (text.empty() || text.size() > 8 || ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string hexNumber(uint32_t value) {
    // Eight digits hold the largest uint32_t, so to_chars cannot run out of room. It writes no
    // leading zeros: 26 gives "1a", padded below to "0000001a".
    char buffer[8];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
    (void)ec;
    const std::string digits(buffer, end);
    return std::string(8 - digits.size(), '0') + digits;
}

} // namespace headless::lws
