// The reader's view of a scene file: its lines with a read position, and
// checked reading of the values on a line. A problem throws ParseError,
// which readLws turns into "file:line: what is wrong"; nothing else of the
// reader throws.
#pragma once

#include "headless/lws/lws_lines.h"
#include "headless/lws/lws_model.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace headless::lws {

struct ParseError {
    int line = 0;
    std::string what;
};

std::string quote(std::string_view text); // shortened when long
std::string counted(size_t n, const char* noun);

bool isOpener(const Line& l);        // `{ Name`
bool isCloser(const Line& l);        // `}`
bool startsRawRegion(const Line& l); // `Plugin ...` or `AnimationSaver ...`

// The lines' views, made as the reader first reaches them: a file refused
// early (too many items, say) costs no views of the lines it never read.
class LineTable {
public:
    explicit LineTable(const std::vector<std::string>& raw) : raw_(raw) {}
    size_t size() const { return raw_.size(); }
    bool empty() const { return raw_.empty(); }
    // Stays valid while the table lives.
    const Line& operator[](size_t i) const {
        while (made_.size() <= i) {
            made_.push_back(lineOf(raw_[made_.size()], static_cast<int>(made_.size() + 1)));
        }
        return made_[i];
    }

private:
    const std::vector<std::string>& raw_;
    mutable std::deque<Line> made_;
};

class Cursor {
public:
    Cursor(const std::vector<std::string>& raw, std::string fileName, std::vector<std::string>& warnings);

    LineTable lines;
    size_t at = 0; // the next line to read

    [[noreturn]] void fail(int line, std::string what) const;
    // Names the keyword, unless the line is a bare value.
    [[noreturn]] void fail(const Line& l, std::string what) const;
    void warn(int line, const std::string& what);

    // The next non-blank line at or after `at`, nullptr at the end.
    const Line* peekData();
    // The same, read; the end of the file is `owner`'s problem.
    const Line& nextData(const Line& owner, const char* what);
    size_t linesLeft() const { return lines.size() - at; }
    // Line `i` as written, without the CR of its line end.
    std::string raw(size_t i) const;

    // The line that closes the block opened at `open`; plug-in data inside
    // it is passed over whole, braces or not.
    size_t blockEnd(size_t open) const;
    // The EndPlugin line of the plug-in block starting at `header`.
    size_t rawRegionEnd(size_t header) const;

    // The values after the keyword, between `min` and `max` of them.
    std::vector<std::string_view> args(const Line& l, size_t min, size_t max) const;
    double number(const Line& l, std::string_view token) const;
    int integer(const Line& l, std::string_view token) const;
    int integerIn(const Line& l, std::string_view token, int min, int max) const;
    uint32_t itemNumberOf(const Line& l, std::string_view token) const;
    double numberArg(const Line& l) const { return number(l, args(l, 1, 1)[0]); }
    int intArg(const Line& l) const { return integer(l, args(l, 1, 1)[0]); }
    bool flagArg(const Line& l) const { return intArg(l) != 0; }
    Vec3 vec3Arg(const Line& l) const;
    std::string textArg(const Line& l) const; // the rest of the line, not empty

private:
    const std::vector<std::string>& raw_;
    std::string fileName_;
    std::vector<std::string>& warnings_;
};

} // namespace headless::lws
