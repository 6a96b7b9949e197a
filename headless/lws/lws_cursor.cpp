/*
 * Gives the scene reader its position in the lines and turns the text of a line into checked
 * values. Reading moves `at` forward through peekData() and nextData(), while blockEnd() and
 * rawRegionEnd() look ahead without moving it. Value readers go through args(), which checks the
 * count, and then a parser for the type. A problem ends in fail(), which throws; warn() just adds
 * to the caller's list and lets reading go on.
 */
#include "headless/lws/lws_cursor.h"

#include <cctype>

namespace headless::lws {

// Text of up to 40 characters is shown whole; longer text is cut to its first 40, followed by
// "...".
std::string quote(std::string_view text) {
    constexpr size_t kShown = 40;
    std::string out = "'";
    out += text.substr(0, kShown);
    if (text.size() > kShown) {
        out += "...";
    }
    return out + "'";
}

std::string counted(size_t n, const char* noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

bool isOpener(const Line& l) {
    return !l.text.empty() && l.text.front() == '{';
}
bool isCloser(const Line& l) {
    return !l.text.empty() && l.text.front() == '}';
}
bool startsRawRegion(const Line& l) {
    return l.keyword == "Plugin" || l.keyword == "AnimationSaver";
}

// Keeps references to `raw` and `warnings`, so both must outlive the cursor.
Cursor::Cursor(const std::vector<std::string>& raw, std::string fileName, std::vector<std::string>& warnings)
    : lines(raw), raw_(raw), fileName_(std::move(fileName)), warnings_(warnings) {}

void Cursor::fail(int line, std::string what) const {
    throw ParseError{line, std::move(what)};
}

void Cursor::fail(const Line& l, std::string what) const {
    const bool named = !l.keyword.empty() && std::isalpha(static_cast<unsigned char>(l.keyword[0]));
    fail(l.number, named ? std::string(l.keyword) + ": " + what : what);
}

void Cursor::warn(int line, const std::string& what) {
    warnings_.push_back(fileName_ + ":" + std::to_string(line) + ": " + what);
}

// Moves past blank lines but not past the line it returns, so a second call gives the same line.
const Line* Cursor::peekData() {
    while (at < lines.size() && lines[at].text.empty()) {
        ++at;
    }
    return at < lines.size() ? &lines[at] : nullptr;
}

const Line& Cursor::nextData(const Line& owner, const char* what) {
    const Line* l = peekData();
    if (l == nullptr) {
        // There is no line left to blame, so the error names the line that needed more data.
        fail(owner, std::string("expected ") + what + ", found the end of the file");
    }
    ++at;
    return *l;
}

std::string Cursor::raw(size_t i) const {
    std::string_view line = raw_[i];
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return std::string(line);
}

size_t Cursor::blockEnd(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < lines.size(); ++i) {
        const Line& l = lines[i];
        // Tested first so that braces in plug-in data are not counted. For the lines "{ A",
        // "Plugin", "{", "EndPlugin", "}", the scan jumps to EndPlugin, and the last line brings
        // the depth from 1 back to 0.
        if (startsRawRegion(l)) {
            i = rawRegionEnd(i);
        } else if (isOpener(l)) {
            ++depth;
        } else if (isCloser(l) && --depth == 0) {
            return i;
        }
    }
    fail(lines[open].number, "block " + quote(lines[open].text) + " is never closed");
}

size_t Cursor::rawRegionEnd(size_t header) const {
    // Regions do not nest: the first EndPlugin ends the one that starts at `header`.
    for (size_t i = header + 1; i < lines.size(); ++i) {
        if (lines[i].keyword == "EndPlugin") {
            return i;
        }
    }
    fail(lines[header], "the plug-in block has no EndPlugin");
}

std::vector<std::string_view> Cursor::args(const Line& l, size_t min, size_t max) const {
    // Asks for one token more than allowed, so that a surplus shows without splitting the whole
    // line; the message then says "more" instead of a count.
    std::vector<std::string_view> t = tokens(l.rest, max + 1);
    if (t.size() < min || t.size() > max) {
        const std::string want =
            min == max ? counted(min, "value") : std::to_string(min) + " to " + counted(max, "value");
        fail(l, "expected " + want + ", found " + (t.size() > max ? "more" : std::to_string(t.size())));
    }
    return t;
}

namespace {

// The token as `parse` reads it, or the failure that says what was expected.
template <class Parse>
auto parsedOrFail(const Cursor& c, const Line& l, std::string_view token, Parse parse, const char* expected) {
    const auto v = parse(token);
    if (!v) {
        c.fail(l, std::string("expected ") + expected + ", found " + quote(token));
    }
    return *v;
}

} // namespace

double Cursor::number(const Line& l, std::string_view token) const {
    return parsedOrFail(*this, l, token, toDouble, "a number");
}

int Cursor::integer(const Line& l, std::string_view token) const {
    return parsedOrFail(*this, l, token, toInt, "an integer");
}

int Cursor::integerIn(const Line& l, std::string_view token, int min, int max) const {
    const int v = integer(l, token);
    if (v < min || v > max) {
        fail(l, std::to_string(v) + " is out of range " + std::to_string(min) + " to " + std::to_string(max));
    }
    return v;
}

uint32_t Cursor::itemNumberOf(const Line& l, std::string_view token) const {
    return parsedOrFail(*this, l, token, toHex, "an item number (hex)");
}

Vec3 Cursor::vec3Arg(const Line& l) const {
    const auto t = args(l, 3, 3);
    // args() has thrown unless there are exactly three tokens, so these indexes are in range.
    return {number(l, t[0]), number(l, t[1]), number(l, t[2])};
}

std::string Cursor::textArg(const Line& l) const {
    if (l.rest.empty()) {
        fail(l, "expected a name, found nothing");
    }
    return std::string(l.rest);
}

} // namespace headless::lws
