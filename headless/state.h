// Load and save states in the two encodings a host may choose, so that every
// round trip of a handler's data can be run through both:
//
// Text, like a handler's block in a scene file: outside a leaf block each
// write is one line of space-separated values; strings are double-quoted
// with \" and \\ escaped; a leaf block is one line, its token followed by the
// values written inside it; any other block is a "{ Token" line, its contents
// indented by two spaces, and a "}" line. A read never goes past the end of
// the line it started on (asking for three values of a line holding one
// reads one), block search skips blocks it was not asked for and stops at
// plain values.
//
// Binary, little-endian: I4 and FP as four bytes each, a string as a
// four-byte length and its bytes, a block as its four-character id (in
// character order), a four-byte content length and its content (leaf or
// not). A binary stream
// cannot tell a block from plain values, so block search only finds a listed
// block that starts right at the current position.
//
// In both, reads stop at the end of the enclosing block or stream and leave
// every value they did not read untouched.
//
// Tests drive a SaveStream value by value (or hand its state() to the
// module), take bytes(), and load them with a LoadStream:
//
//     headless::SaveStream out(headless::Encoding::Binary);
//     out.beginBlock({LW_FOURCC('V', 'E', 'R', 'S'), "Version"}, true);
//     out.i4(17);
//     out.endBlock();
//     headless::LoadStream in(headless::Encoding::Binary, out.bytes());
//     module_load(in.state());
#pragma once

#include "lw_io.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

enum class Encoding { Text, Binary };

class SaveStream {
public:
    explicit SaveStream(Encoding encoding);
    SaveStream(const SaveStream&) = delete;
    SaveStream& operator=(const SaveStream&) = delete;

    const LWSaveState* state() const { return &state_; }
    Encoding encoding() const { return encoding_; }
    const std::string& bytes() const { return out_; }

    // The same writes the module makes through state().
    void i4(std::initializer_list<int32_t> values);
    void i4(int32_t value) { i4({value}); }
    void fp(std::initializer_list<float> values);
    void fp(float value) { fp({value}); }
    void str(const char* text);
    void str(const std::string& text) { str(text.c_str()); }
    void beginBlock(const LWBlockIdent& ident, bool leaf);
    void endBlock();

private:
    struct Open {
        bool leaf = false;
        size_t sizeAt = 0; // binary: where the content length goes
    };

    static void writeI4(const LWSaveState* s, const int32_t* values, int count);
    static void writeFP(const LWSaveState* s, const float* values, int count);
    template <class Number> static void writeNumbers(const LWSaveState* s, const Number* values, int count);
    static void writeStr(const LWSaveState* s, const char* text);
    static void beginBlockFn(const LWSaveState* s, const LWBlockIdent* ident, int leaf);
    static void endBlockFn(const LWSaveState* s);
    static int depthFn(const LWSaveState* s);

    void textValues(const std::vector<std::string>& tokens);
    void binaryU32(uint32_t v);
    bool inLeaf() const { return !open_.empty() && open_.back().leaf; }
    std::string indent() const;

    Encoding encoding_;
    LWSaveState state_{};
    std::string out_;
    std::vector<Open> open_;
    int ignored_ = 0; // blocks begun inside a leaf block, which holds values only
};

class LoadStream {
public:
    LoadStream(Encoding encoding, std::string bytes);
    LoadStream(const LoadStream&) = delete;
    LoadStream& operator=(const LoadStream&) = delete;

    const LWLoadState* state() const { return &state_; }

    // The same reads the module makes through state().
    int readI4(int32_t* values, int count) { return state_.readI4(&state_, values, count); }
    int readFP(float* values, int count) { return state_.readFP(&state_, values, count); }
    int readStr(char* buffer, int size) { return state_.readStr(&state_, buffer, size); }
    LWID findBlock(const LWBlockIdent* list) { return state_.findBlock(&state_, list); }
    void endBlock() { state_.endBlock(&state_); }
    int depth() const { return state_.depth(&state_); }

private:
    struct Token {
        bool quoted = false;
        std::string text;
    };
    struct Line {
        std::vector<Token> tokens;
        size_t match = 0; // for a "{" line: the line of its "}"
    };
    struct Open {
        bool leaf = false;
        size_t begin = 0; // text: the block's first line; binary: unused
        size_t end = 0;   // text: its "}" line; binary: the offset after it
    };

    static int readI4Fn(const LWLoadState* s, int32_t* values, int count);
    static int readFPFn(const LWLoadState* s, float* values, int count);
    static int readStrFn(const LWLoadState* s, char* buffer, int size);
    static LWID findBlockFn(const LWLoadState* s, const LWBlockIdent* list);
    static void endBlockFn(const LWLoadState* s);
    static int depthFn(const LWLoadState* s);

    void tokenize();
    bool structural(size_t line, const char* mark) const;
    size_t lineLimit() const;
    size_t byteLimit() const;
    // Text: the line a read takes its values from, false when none.
    bool valueLine();
    template <typename T, typename Parse> int readText(T* values, int count, Parse parse);
    template <typename T, typename Decode> int readBinary(T* values, int count, Decode decode);
    LWID findText(const LWBlockIdent* list);
    LWID findBinary(const LWBlockIdent* list);
    uint32_t u32At(size_t offset) const;

    Encoding encoding_;
    LWLoadState state_{};
    std::string bytes_;
    std::vector<Line> lines_; // text only
    size_t line_ = 0;         // text cursor: line and token
    size_t token_ = 0;
    size_t offset_ = 0; // binary cursor
    std::vector<Open> open_;
};

} // namespace headless
