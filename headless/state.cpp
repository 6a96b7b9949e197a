/*
 * Saves and loads nested blocks of numbers and strings, as indented text or as binary, through the
 * callback tables LWSaveState and LWLoadState. Each callback finds its stream again through priv.
 * Both streams keep a stack of open blocks, so begin or find calls must be paired with end calls,
 * innermost first. Saving appends to one string and fills in a binary block's size when the block
 * ends. Loading splits text into lines of tokens up front and then moves by line and token, while
 * binary moves by byte offset; the innermost open block limits how far reads may go.
 */
#include "headless/state.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace headless {

namespace {

// A block is named by its token, or else by the four characters of its id from the highest byte
// down: 0x41424344 gives ABCD. The result is never empty.
std::string tokenOf(const LWBlockIdent& ident) {
    if (ident.token != nullptr && ident.token[0] != '\0') {
        return ident.token;
    }
    std::string code(4, ' ');
    for (int i = 0; i < 4; ++i) {
        code[i] = static_cast<char>((ident.id >> (24 - 8 * i)) & 0xFF);
    }
    return code;
}

// Puts a backslash before quotes and backslashes, the two escapes that tokenize() undoes. Null is
// written as an empty quoted string.
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
        }
        out += *p;
    }
    return out + "\"";
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The whole token must be a number, so 12a fails. Parsing in 64 bits lets both signed and unsigned
// 32-bit values through: 4294967295 is accepted and becomes -1.
bool parseI4(const std::string& text, int32_t& value) {
    int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || ptr != text.data() + text.size() || text.empty()) {
        return false;
    }
    // Unsigned 32-bit values (item numbers written as such) keep their bits.
    if (v < INT32_MIN || v > static_cast<int64_t>(UINT32_MAX)) {
        return false;
    }
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

bool parseFP(const std::string& text, float& value) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() && !text.empty();
}

// Lets findText() tell a line of plain values from a leaf block, whose line starts with its name.
bool isNumber(const std::string& text) {
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// Both searches run until an entry with id 0, which must close the list. This one compares names
// as tokenOf() would write them; the other compares ids for binary data.
LWID listed(const LWBlockIdent* list, const std::string& token) {
    for (; list->id != 0; ++list) {
        if (tokenOf(*list) == token) {
            return list->id;
        }
    }
    return 0;
}

LWID listed(const LWBlockIdent* list, LWID id) {
    for (; list->id != 0; ++list) {
        if (list->id == id) {
            return id;
        }
    }
    return 0;
}

} // namespace

// ---- SaveStream

SaveStream::SaveStream(Encoding encoding) : encoding_(encoding) {
    state_.ioMode = encoding == Encoding::Text ? LW_IO_TEXT : LW_IO_BINARY;
    // The callbacks get back to this object through priv, so the state is only usable while the
    // stream stays alive at this address.
    state_.priv = this;
    state_.writeI4 = writeI4;
    state_.writeFP = writeFP;
    state_.writeStr = writeStr;
    state_.beginBlock = beginBlockFn;
    state_.endBlock = endBlockFn;
    state_.depth = depthFn;
}

// The member calls go through the same callbacks as outside users of the state, so both produce
// the same output.
void SaveStream::i4(std::initializer_list<int32_t> values) {
    writeI4(&state_, values.begin(), static_cast<int>(values.size()));
}

void SaveStream::fp(std::initializer_list<float> values) {
    writeFP(&state_, values.begin(), static_cast<int>(values.size()));
}

void SaveStream::str(const char* text) {
    writeStr(&state_, text);
}

void SaveStream::beginBlock(const LWBlockIdent& ident, bool leaf) {
    beginBlockFn(&state_, &ident, leaf ? 1 : 0);
}

void SaveStream::endBlock() {
    endBlockFn(&state_);
}

// Two spaces for each open block that is not a leaf; a leaf stays on one line and adds no level.
std::string SaveStream::indent() const {
    const auto blocks = std::count_if(open_.begin(), open_.end(), [](const Open& o) { return !o.leaf; });
    return std::string(static_cast<size_t>(blocks) * 2, ' ');
}

// Inside a leaf the tokens continue the line that beginBlockFn() started, each after a space.
// Elsewhere each call writes an indented line of its own.
void SaveStream::textValues(const std::vector<std::string>& tokens) {
    if (tokens.empty()) {
        return;
    }
    if (inLeaf()) {
        for (const std::string& t : tokens) {
            out_ += ' ' + t;
        }
        return;
    }
    out_ += indent();
    for (size_t i = 0; i < tokens.size(); ++i) {
        out_ += (i ? " " : "") + tokens[i];
    }
    out_ += '\n';
}

// Lowest byte first: 0x01020304 is written as 04 03 02 01. LoadStream::u32At() reads the same
// order.
void SaveStream::binaryU32(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out_ += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

// Integers and floats alike: binary as their 32 bits, text as the shortest
// digits that read back as the same value (plain decimal for an integer).
template <class Number> void SaveStream::writeNumbers(const LWSaveState* s, const Number* values, int count) {
    // std::bit_cast below needs both types to have the same size.
    static_assert(sizeof(Number) == sizeof(uint32_t));
    auto* self = static_cast<SaveStream*>(s->priv);
    if (values == nullptr || count <= 0) {
        return;
    }
    if (self->encoding_ == Encoding::Binary) {
        for (int i = 0; i < count; ++i) {
            self->binaryU32(std::bit_cast<uint32_t>(values[i]));
        }
        return;
    }
    std::vector<std::string> tokens;
    for (int i = 0; i < count; ++i) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, values[i]);
        tokens.emplace_back(buffer, ec == std::errc() ? end : buffer);
    }
    self->textValues(tokens);
}

void SaveStream::writeI4(const LWSaveState* s, const int32_t* values, int count) {
    writeNumbers(s, values, count);
}

void SaveStream::writeFP(const LWSaveState* s, const float* values, int count) {
    writeNumbers(s, values, count);
}

// Binary strings are a 32-bit length and the characters, without a terminator: ab takes 6 bytes.
// Null is stored like an empty string, with length 0.
void SaveStream::writeStr(const LWSaveState* s, const char* text) {
    auto* self = static_cast<SaveStream*>(s->priv);
    if (self->encoding_ == Encoding::Binary) {
        const size_t length = text ? std::strlen(text) : 0;
        self->binaryU32(static_cast<uint32_t>(length));
        self->out_.append(text ? text : "", length);
        return;
    }
    self->textValues({quoted(text)});
}

void SaveStream::beginBlockFn(const LWSaveState* s, const LWBlockIdent* ident, int leaf) {
    auto* self = static_cast<SaveStream*>(s->priv);
    // A leaf cannot hold blocks. One begun inside it is counted instead of written, so that its
    // endBlock call does not close the leaf; values written meanwhile go to the leaf itself.
    if (self->inLeaf() || ident == nullptr) {
        ++self->ignored_;
        return;
    }
    Open open{leaf != 0, 0};
    if (self->encoding_ == Encoding::Binary) {
        // The id as its four characters in order, so that dumps show it.
        for (int shift = 24; shift >= 0; shift -= 8) {
            self->out_ += static_cast<char>((ident->id >> shift) & 0xFF);
        }
        // The size is not known yet, so four zero bytes hold its place until endBlockFn(). An
        // offset is kept, not a pointer, because out_ may move as it grows.
        open.sizeAt = self->out_.size();
        self->binaryU32(0);
    } else if (open.leaf) {
        self->out_ += self->indent() + tokenOf(*ident);
    } else {
        self->out_ += self->indent() + "{ " + tokenOf(*ident) + "\n";
    }
    self->open_.push_back(open);
}

void SaveStream::endBlockFn(const LWSaveState* s) {
    auto* self = static_cast<SaveStream*>(s->priv);
    if (self->ignored_ > 0) {
        --self->ignored_;
        return;
    }
    // An end without an open block does nothing.
    if (self->open_.empty()) {
        return;
    }
    const Open open = self->open_.back();
    // Popped before the closing brace is written, so that indent() lines it up with the opening
    // one.
    self->open_.pop_back();
    if (self->encoding_ == Encoding::Binary) {
        // Counts the contents only, without the id or the size field: with sizeAt at 4 and 20
        // bytes written, the size is 20 - 4 - 4 = 12.
        const auto size = static_cast<uint32_t>(self->out_.size() - open.sizeAt - 4);
        for (int i = 0; i < 4; ++i) {
            self->out_[open.sizeAt + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        }
    } else if (open.leaf) {
        self->out_ += '\n';
    } else {
        self->out_ += self->indent() + "}\n";
    }
}

// Blocks ignored inside a leaf are not part of the depth.
int SaveStream::depthFn(const LWSaveState* s) {
    return static_cast<int>(static_cast<const SaveStream*>(s->priv)->open_.size());
}

// ---- LoadStream

LoadStream::LoadStream(Encoding encoding, std::string bytes) : encoding_(encoding), bytes_(std::move(bytes)) {
    state_.ioMode = encoding == Encoding::Text ? LW_IO_TEXT : LW_IO_BINARY;
    state_.priv = this;
    state_.readI4 = readI4Fn;
    state_.readFP = readFPFn;
    state_.readStr = readStrFn;
    state_.findBlock = findBlockFn;
    state_.endBlock = endBlockFn;
    state_.depth = depthFn;
    if (encoding == Encoding::Text) {
        tokenize();
    }
}

// Splits the text into lines of tokens, then pairs the braces. Blank lines are dropped, so each
// stored line has at least one token, which structural() relies on.
void LoadStream::tokenize() {
    const std::string& b = bytes_;
    Line current;
    size_t i = 0;
    while (i < b.size()) {
        const char c = b[i];
        if (c == '\n') {
            if (!current.tokens.empty()) {
                lines_.push_back(std::move(current));
            }
            current = Line{};
            ++i;
        } else if (isSpace(c)) {
            ++i;
        } else if (c == '"') {
            // A quoted string may hold anything, line breaks included; only
            // \" and \\ are escapes, so other backslashes (paths) stay as
            // they are.
            Token t{true, {}};
            // Escapes are undone as the text is copied. A string without a closing quote runs to
            // the end of the input.
            for (++i; i < b.size() && b[i] != '"'; ++i) {
                if (b[i] == '\\' && i + 1 < b.size() && (b[i + 1] == '"' || b[i + 1] == '\\')) {
                    ++i;
                }
                t.text += b[i];
            }
            ++i;
            current.tokens.push_back(std::move(t));
        } else {
            Token t{false, {}};
            // A quote ends a bare token even without a space between them, so ab"cd" gives two
            // tokens.
            while (i < b.size() && !isSpace(b[i]) && b[i] != '"') {
                t.text += b[i++];
            }
            current.tokens.push_back(std::move(t));
        }
    }
    if (!current.tokens.empty()) {
        lines_.push_back(std::move(current));
    }
    std::vector<size_t> openLines;
    for (size_t l = 0; l < lines_.size(); ++l) {
        // Until a closing brace is found the match is one past the last line, so an unclosed block
        // reaches to the end of the text.
        lines_[l].match = lines_.size();
        if (structural(l, "{")) {
            openLines.push_back(l);
        } else if (structural(l, "}") && !openLines.empty()) {
            lines_[openLines.back()].match = l;
            openLines.pop_back();
        }
    }
}

// The mark must be the line's first token and unquoted, so a string holding a brace is not taken
// for a block.
bool LoadStream::structural(size_t line, const char* mark) const {
    if (line >= lines_.size()) {
        return false;
    }
    const Token& first = lines_[line].tokens.front();
    return !first.quoted && first.text == mark;
}

// A leaf's end is its own line and says nothing about the lines that follow, so the nearest
// enclosing block that is not a leaf sets the limit.
size_t LoadStream::lineLimit() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        if (!it->leaf) {
            return it->end;
        }
    }
    return lines_.size();
}

size_t LoadStream::byteLimit() const {
    return open_.empty() ? bytes_.size() : open_.back().end;
}

// Moves to the next unread value and tells whether there is one. In a leaf only the rest of its
// line counts. Elsewhere a line already begun is finished first, then the next line is taken
// unless it opens or closes a block or lies beyond the limit.
bool LoadStream::valueLine() {
    if (!open_.empty() && open_.back().leaf) {
        return line_ == open_.back().begin && token_ < lines_[line_].tokens.size();
    }
    if (line_ < lines_.size() && token_ > 0 && token_ < lines_[line_].tokens.size()) {
        return true;
    }
    // token_ at 0 means line_ has not been started and is itself the candidate; otherwise it is
    // used up and the line after it is next.
    const size_t next = (line_ < lines_.size() && token_ == 0) ? line_ : line_ + 1;
    if (next >= lineLimit() || structural(next, "{") || structural(next, "}")) {
        return false;
    }
    line_ = next;
    token_ = 0;
    return true;
}

template <typename T, typename Parse> int LoadStream::readText(T* values, int count, Parse parse) {
    if (values == nullptr || count <= 0 || !valueLine()) {
        return 0;
    }
    const std::vector<Token>& tokens = lines_[line_].tokens;
    int n = 0;
    while (n < count && token_ < tokens.size()) {
        const Token& t = tokens[token_];
        T value{};
        if (t.quoted || !parse(t.text, value)) {
            break;
        }
        values[n++] = value;
        ++token_;
    }
    return n;
}

uint32_t LoadStream::u32At(size_t offset) const {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended over
        // the higher bits.
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[offset + i])) << (8 * i);
    }
    return v;
}

// Stops where fewer than four bytes remain in the block, so with 10 bytes left a request for 4
// values returns 2.
template <typename T, typename Decode> int LoadStream::readBinary(T* values, int count, Decode decode) {
    if (values == nullptr || count <= 0) {
        return 0;
    }
    const size_t limit = byteLimit();
    int n = 0;
    while (n < count && offset_ + 4 <= limit) {
        values[n++] = decode(u32At(offset_));
        offset_ += 4;
    }
    return n;
}

int LoadStream::readI4Fn(const LWLoadState* s, int32_t* values, int count) {
    auto* self = static_cast<LoadStream*>(s->priv);
    if (self->encoding_ == Encoding::Binary) {
        return self->readBinary(values, count, [](uint32_t v) { return static_cast<int32_t>(v); });
    }
    return self->readText(values, count, parseI4);
}

int LoadStream::readFPFn(const LWLoadState* s, float* values, int count) {
    auto* self = static_cast<LoadStream*>(s->priv);
    if (self->encoding_ == Encoding::Binary) {
        return self->readBinary(values, count, [](uint32_t v) { return std::bit_cast<float>(v); });
    }
    return self->readText(values, count, parseFP);
}

// Returns the number of characters stored, or -1 when there is no string to read or no buffer for
// it. In text a bare token is accepted as well as a quoted one.
int LoadStream::readStrFn(const LWLoadState* s, char* buffer, int size) {
    auto* self = static_cast<LoadStream*>(s->priv);
    if (buffer == nullptr || size <= 0) {
        return -1;
    }
    std::string_view text;
    if (self->encoding_ == Encoding::Binary) {
        const size_t limit = self->byteLimit();
        if (self->offset_ + 4 > limit) {
            return -1;
        }
        const uint32_t length = self->u32At(self->offset_);
        // Subtracting from the limit, after the check above, cannot wrap, whereas adding a huge
        // length to the offset could.
        if (length > limit - self->offset_ - 4) {
            return -1;
        }
        text = std::string_view(self->bytes_).substr(self->offset_ + 4, length);
        self->offset_ += 4 + length;
    } else {
        if (!self->valueLine()) {
            return -1;
        }
        text = self->lines_[self->line_].tokens[self->token_++].text;
    }
    // A string too long for the buffer is cut and terminated, yet consumed in full: hello into 4
    // bytes stores hel and returns 3.
    const size_t stored = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), stored);
    buffer[stored] = '\0';
    return static_cast<int>(stored);
}

// Looks ahead at the current level for the first listed block, passing over others, and opens it.
// When none is found line_ and token_ stay as they were, so plain values can still be read.
LWID LoadStream::findText(const LWBlockIdent* list) {
    if (!open_.empty() && open_.back().leaf) {
        return 0;
    }
    const size_t limit = lineLimit();
    // What remains of a line already begun is passed over; the search starts at the next one.
    size_t l = (line_ < lines_.size() && token_ == 0) ? line_ : line_ + 1;
    while (l < limit && !structural(l, "}")) {
        const std::vector<Token>& tokens = lines_[l].tokens;
        if (structural(l, "{")) {
            // A brace without a name is looked up as an empty string, which matches no entry.
            if (LWID id = listed(list, tokens.size() > 1 ? tokens[1].text : std::string())) {
                open_.push_back(Open{false, l, lines_[l].match});
                line_ = l + 1;
                token_ = 0;
                return id;
            }
            // An unlisted block is skipped together with everything nested in it, using the
            // pairing made by tokenize().
            l = lines_[l].match + 1;
            continue;
        }
        if (tokens[0].quoted || isNumber(tokens[0].text)) {
            break; // plain values: no block follows at this level
        }
        if (LWID id = listed(list, tokens[0].text)) {
            open_.push_back(Open{true, l, l});
            line_ = l;
            // Token 0 is the block's name, so its values start at 1.
            token_ = 1;
            return id;
        }
        ++l; // a leaf block not asked for
    }
    return 0;
}

// Unlike findText(), only the block at the current offset is considered. If it is unlisted, or its
// length runs past the enclosing limit, the result is 0 and the offset does not move.
LWID LoadStream::findBinary(const LWBlockIdent* list) {
    const size_t limit = byteLimit();
    if (offset_ + 8 > limit) {
        return 0;
    }
    const LWID id = LW_FOURCC(bytes_[offset_], bytes_[offset_ + 1], bytes_[offset_ + 2], bytes_[offset_ + 3]);
    const uint32_t length = u32At(offset_ + 4);
    if (id == 0 || listed(list, id) == 0 || length > limit - offset_ - 8) {
        return 0;
    }
    // The header is four bytes of id and four of length: at offset 100 with length 12 the contents
    // run from 108 to 120. Loading binary does not consult the leaf flag, so nested blocks can
    // still be found.
    open_.push_back(Open{true, 0, offset_ + 8 + length});
    offset_ += 8;
    return id;
}

LWID LoadStream::findBlockFn(const LWLoadState* s, const LWBlockIdent* list) {
    auto* self = static_cast<LoadStream*>(s->priv);
    if (list == nullptr) {
        return 0;
    }
    return self->encoding_ == Encoding::Binary ? self->findBinary(list) : self->findText(list);
}

// Moves past the whole block, whether or not its contents were read, so a caller may leave values
// it does not know.
void LoadStream::endBlockFn(const LWLoadState* s) {
    auto* self = static_cast<LoadStream*>(s->priv);
    if (self->open_.empty()) {
        return;
    }
    const Open open = self->open_.back();
    self->open_.pop_back();
    if (self->encoding_ == Encoding::Binary) {
        self->offset_ = open.end;
    } else {
        // A leaf ends with its own line, another block with the line of its closing brace.
        self->line_ = open.leaf ? open.begin + 1 : open.end + 1;
        self->token_ = 0;
    }
}

int LoadStream::depthFn(const LWLoadState* s) {
    return static_cast<int>(static_cast<const LoadStream*>(s->priv)->open_.size());
}

} // namespace headless
