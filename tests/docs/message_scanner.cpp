/*
 * Turns C++ source text and a documentation page into sets of message strings in one normalised
 * form, then reports what each set lacks. scanMessages() cuts the source into tokens, finds each
 * sink, takes the tokens that follow as arguments, expands conditionals, and renders each result
 * to text. Both it and documentedMessages() pass their results through normalised(), which is what
 * lets compare() rely on plain string equality. The constants map has to be built with
 * textConstants() beforehand, since scanMessages() just looks names up in it. No state is kept
 * between calls apart from two constant regexes.
 */
#include "message_scanner.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <regex>
#include <sstream>

namespace message_docs {
namespace {

enum class Kind { Text, Char, Word, Punct };

// For Text and Char, `text` is the decoded content without its quotes, so a literal "(" and a real
// bracket differ only in `kind`. Test both fields, as is() and opens() do.
struct Token {
    Kind kind;
    std::string text;
};

bool wordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The default covers escapes that stand for themselves, so `\"` gives a quote and `\\` a single
// backslash.
char unescaped(char c) {
    switch (c) {
    case 'n':
        return '\n';
    case 't':
        return '\t';
    default:
        return c;
    }
}

// Reads a quoted literal starting at `i` (the quote), decoding the simple
// escapes; leaves `i` past the closing quote.
std::string quoted(const std::string& s, std::size_t& i) {
    const char quote = s[i++];
    std::string text;
    while (i < s.size() && s[i] != quote) {
        // Both characters are taken in one step, so an escaped quote doesn't end the literal. A
        // backslash as the very last character has no partner and is kept as it is.
        if (s[i] == '\\' && i + 1 < s.size()) {
            text += unescaped(s[i + 1]);
            i += 2;
        } else {
            text += s[i++];
        }
    }
    // For an unterminated literal this leaves `i` one past the end of `s`, which the `i <
    // s.size()` test in tokens() still handles.
    ++i;
    return text;
}

// The tokens of a C++ source, comments dropped; a qualified name
// (`std::string`) is one word.
std::vector<Token> tokens(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos)
                i = s.size();
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string::npos ? s.size() : end + 2;
        } else if (c == '"') {
            out.push_back({Kind::Text, quoted(s, i)});
        } else if (c == '\'') {
            out.push_back({Kind::Char, quoted(s, i)});
        } else if (wordChar(c)) {
            std::size_t end = i;
            while (end < s.size()) {
                // A `::` is taken in only when a word character follows it, so `std::string` is
                // one word, while a `::` before anything else is left to become punctuation.
                if (wordChar(s[end]))
                    ++end;
                else if (s.compare(end, 2, "::") == 0 && end + 2 < s.size() && wordChar(s[end + 2]))
                    end += 2;
                else
                    break;
            }
            // A prefix of a literal (u8"", L"") belongs to it.
            if (end < s.size() && s[end] == '"' && (s.compare(i, end - i, "u8") == 0 || s[i] == 'L')) {
                // No word is stored here: the next round starts at the quote and reads the literal
                // as a plain Text token.
                i = end;
                continue;
            }
            out.push_back({Kind::Word, s.substr(i, end - i)});
            i = end;
        } else {
            // Other operators come out one character at a time, `+=` as `+` and `=`. Sinks pass
            // through this same function, so their tokens are cut in the same way.
            std::size_t length = 1;
            for (const char* pair : {"<<", "->", "::"})
                if (s.compare(i, 2, pair) == 0)
                    length = 2;
            out.push_back({Kind::Punct, s.substr(i, length)});
            i += length;
        }
    }
    return out;
}

bool opens(const Token& t) {
    return t.kind == Kind::Punct && (t.text == "(" || t.text == "{" || t.text == "[");
}
bool closes(const Token& t) {
    return t.kind == Kind::Punct && (t.text == ")" || t.text == "}" || t.text == "]");
}
bool is(const Token& t, const char* punct) {
    return t.kind == Kind::Punct && t.text == punct;
}

using Span = std::vector<Token>;

// Splits a call's arguments at its top-level commas.
std::vector<Span> arguments(const Span& span) {
    // Starting with one empty span means a call without arguments yields one empty argument, which
    // holdsWords() later drops.
    std::vector<Span> out(1);
    int depth = 0;
    for (const Token& t : span) {
        if (opens(t))
            ++depth;
        if (closes(t))
            --depth;
        // Commas inside nested brackets stay in their argument: `f(a, b), c` gives two spans,
        // `f(a, b)` and `c`.
        if (depth == 0 && is(t, ",")) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(t);
    }
    return out;
}

// Each branch of the first `?:` (within its bracket), the condition
// dropped; recursively, so every combination of branches is a span.
void branches(const Span& span, std::vector<Span>& out) {
    std::size_t question = 0;
    while (question < span.size() && !is(span[question], "?"))
        ++question;
    if (question == span.size()) {
        out.push_back(span);
        return;
    }
    // Walks back to just after the bracket that encloses the `?`, or to the start of the span. In
    // `std::string(los ? "a" : "b") + name` the `?` is token 3 and `begin` becomes 2, so `los` is
    // dropped and `std::string(` is kept.
    std::size_t begin = question;
    for (int depth = 0; begin > 0; --begin) {
        if (closes(span[begin - 1]))
            ++depth;
        if (opens(span[begin - 1]) && depth-- == 0)
            break;
    }
    // `colon` equal to `question + 1` means none found yet. In the example above, `colon` becomes
    // 5 and `end` 7, the closing bracket, so the branches are tokens 4 and 6 and `) + name`
    // follows either one.
    std::size_t colon = question + 1, end = question + 1;
    for (int depth = 0; end < span.size(); ++end) {
        if (opens(span[end]))
            ++depth;
        if (closes(span[end]) && depth-- == 0)
            break;
        if (depth == 0 && is(span[end], ":") && colon == question + 1)
            colon = end;
    }
    if (colon == question + 1) { // not a conditional after all
        out.push_back(span);
        return;
    }
    for (auto [from, to] : {std::pair{question + 1, colon}, std::pair{colon + 1, end}}) {
        Span choice(span.begin(), span.begin() + static_cast<std::ptrdiff_t>(begin));
        choice.insert(choice.end(), span.begin() + static_cast<std::ptrdiff_t>(from),
                      span.begin() + static_cast<std::ptrdiff_t>(to));
        choice.insert(choice.end(), span.begin() + static_cast<std::ptrdiff_t>(end), span.end());
        // Each choice has lost the `?` just resolved, so the recursion ends. An else branch that
        // is itself a conditional is split here in turn, and two conditionals in separate brackets
        // give four spans.
        branches(choice, out);
    }
}

// What only joins the pieces of a text adds nothing to it.
bool glue(const Span& span, std::size_t i) {
    const Token& t = span[i];
    if (t.kind == Kind::Punct)
        return t.text == "+" || t.text == "<<" || t.text == "=" || t.text == "(" || t.text == ")" ||
               t.text == "{" || t.text == "}";
    // Any other character literal isn't glue and ends up as a placeholder in text().
    if (t.kind == Kind::Char)
        return t.text == "\n";
    return t.kind == Kind::Word && t.text == "std::string";
}

// Tokens with no known text each add a placeholder, so `obj.name` first becomes `<><><>`;
// normalised() then reduces the run to one.
std::string text(const Span& span, const std::map<std::string, std::string>& constants) {
    std::string out;
    // How many of the open brackets are those of a call: a named constant
    // handed to a function (a server name to a loader) is no part of the
    // text, unlike one that only becomes a string.
    std::vector<bool> calls;
    for (std::size_t i = 0; i < span.size(); ++i) {
        const Token& t = span[i];
        if (is(t, "("))
            calls.push_back(i > 0 && span[i - 1].kind == Kind::Word && span[i - 1].text != "std::string");
        if (is(t, ")") && !calls.empty())
            calls.pop_back();
        if (glue(span, i))
            continue;
        // Skips the four tokens `.`, `c_str`, `(` and `)`, the last step being the loop's own
        // increment. `name.c_str()` therefore gives just the placeholder of `name`.
        if (is(t, ".") && i + 3 < span.size() && span[i + 1].text == "c_str") {
            i += 3; // .c_str()
            continue;
        }
        if (t.kind == Kind::Text) {
            out += t.text;
            continue;
        }
        if (t.kind == Kind::Word) {
            // A call's own name is no part of the text; its arguments are.
            if (i + 1 < span.size() && is(span[i + 1], "("))
                continue;
            // textConstants() keys its map by the bare name, so the qualifier is cut off:
            // `ns::kPrefix` is looked up as `kPrefix`.
            const std::size_t colon = t.text.rfind(':');
            auto constant = constants.find(t.text.substr(colon == std::string::npos ? 0 : colon + 1));
            // One call among the enclosing brackets is enough, even if the innermost bracket
            // merely groups.
            const bool inCall = std::find(calls.begin(), calls.end(), true) != calls.end();
            if (constant != constants.end() && !inCall) {
                out += constant->second;
                continue;
            }
        }
        out += kPlaceholder;
    }
    return out;
}

// Rejects texts made of placeholders and punctuation: `<>: <>` has no letters and is dropped, `no
// <>` has two and stays.
bool holdsWords(const std::string& message) {
    std::string literal = message;
    for (std::size_t at; (at = literal.find(kPlaceholder)) != std::string::npos;)
        literal.erase(at, sizeof kPlaceholder - 1);
    int letters = 0;
    for (char c : literal)
        letters += std::isalpha(static_cast<unsigned char>(c)) ? 1 : 0;
    return letters >= 2;
}

// Words are compared whole, qualifier included, so `showError(` doesn't match `ui::showError(`. A
// final literal needs just a common start: `<< "error: "` matches `<< "error: no file"`.
bool matches(const Span& all, std::size_t at, const Span& sink) {
    if (at + sink.size() > all.size())
        return false;
    for (std::size_t k = 0; k < sink.size(); ++k) {
        const bool last = k + 1 == sink.size();
        // A sink's closing literal is the start of the message's first one.
        if (all[at + k].kind != sink[k].kind ||
            (last && sink[k].kind == Kind::Text ? all[at + k].text.rfind(sink[k].text, 0) != 0
                                                : all[at + k].text != sink[k].text))
            return false;
    }
    return true;
}

} // namespace

std::map<std::string, std::string> textConstants(const std::string& source) {
    std::map<std::string, std::string> out;
    const Span all = tokens(source);
    for (std::size_t i = 0; i + 2 < all.size(); ++i) {
        if (all[i].kind != Kind::Word || all[i].text.size() < 2 || all[i].text[0] != 'k' ||
            !std::isupper(static_cast<unsigned char>(all[i].text[1])))
            continue;
        std::size_t at = i + 1;
        // Accepts empty brackets alone; with a size between them the `=` test below fails and the
        // name is passed over.
        if (at + 1 < all.size() && is(all[at], "[") && is(all[at + 1], "]"))
            at += 2;
        if (at + 1 >= all.size() || !is(all[at], "="))
            continue;
        std::string value;
        std::size_t k = at + 1;
        for (; k < all.size() && all[k].kind == Kind::Text; ++k)
            value += all[k].text;
        // At least one literal must be followed directly by `;`, so `kA = "x" + y;` is not
        // recorded. If a name is defined twice in one source, the later text replaces the earlier.
        if (k > at + 1 && k < all.size() && is(all[k], ";"))
            out[all[i].text] = value;
    }
    return out;
}

std::string normalised(const std::string& text) {
    // A printf-style conversion is filled in at run time.
    static const std::regex conversion("%[-+ #0-9.]*[a-zA-Z]");
    // `Working on object %i (%s)` becomes `Working on object <> (<>)`.
    std::string in = std::regex_replace(text, conversion, kPlaceholder);
    std::string out;
    for (char c : in) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
            continue;
        }
        out += c;
        const std::size_t n = sizeof kPlaceholder - 1;
        // Checked after each added character, so a run of any length shrinks to one placeholder as
        // it is built. Placeholders with a space between them, as in `<> <>`, stay two.
        if (out.size() >= 2 * n && out.compare(out.size() - n, n, kPlaceholder) == 0 &&
            out.compare(out.size() - 2 * n, n, kPlaceholder) == 0)
            out.resize(out.size() - n);
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::set<std::string> scanMessages(const std::string& source, const std::vector<Sink>& sinks,
                                   const std::map<std::string, std::string>& constants) {
    std::set<std::string> out;
    const Span all = tokens(source);
    for (const Sink& sink : sinks) {
        const Span pattern = tokens(sink.token);
        for (std::size_t at = 0; at < all.size(); ++at) {
            if (!matches(all, at, pattern))
                continue;
            // A statement's message is all of it after the sink's first token
            // (`return`, `<<`); a call's is its arguments.
            std::size_t begin = sink.toStatementEnd ? at + 1 : at + pattern.size();
            std::size_t end = begin;
            int depth = sink.toStatementEnd ? 0 : 1;
            for (; end < all.size(); ++end) {
                if (opens(all[end]))
                    ++depth;
                // The decrement has to come before the `toStatementEnd` test, since statements
                // need the depth kept too. A closing bracket that takes a statement's depth below
                // zero belongs to the code around it and ends the span.
                if (closes(all[end]) && --depth == 0 && !sink.toStatementEnd)
                    break;
                if (depth < 0 || (sink.toStatementEnd && depth == 0 && is(all[end], ";")))
                    break;
            }
            Span span(all.begin() + static_cast<std::ptrdiff_t>(begin),
                      all.begin() + static_cast<std::ptrdiff_t>(end));
            // The fields of a braced value (`return {Kind::Failed, "..."}`)
            // are its arguments.
            if (span.size() >= 2 && is(span.front(), "{") && is(span.back(), "}"))
                span = Span(span.begin() + 1, span.end() - 1);
            for (const Span& argument : arguments(span)) {
                std::vector<Span> choices;
                branches(argument, choices);
                for (const Span& choice : choices) {
                    const std::string message = normalised(text(choice, constants));
                    // Also drops arguments that aren't messages, such as the `sizeof text` of a
                    // snprintf call, which normalises to a lone placeholder.
                    if (holdsWords(message))
                        out.insert(message);
                }
            }
        }
    }
    return out;
}

std::set<std::string> documentedMessages(const std::string& page) {
    static const std::regex angle("<[^<>`]*>");
    std::set<std::string> out;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("- `", 0) != 0)
            continue;
        // Without a dash, find() returns npos and the whole line is searched.
        const std::string head = line.substr(0, line.find(" — "));
        for (std::size_t open = head.find('`'); open != std::string::npos; open = head.find('`', open)) {
            const std::size_t close = head.find('`', open + 1);
            if (close == std::string::npos)
                break;
            // `error: <path>: <reason>` becomes `error: <>: <>`, the form a scanned message has.
            out.insert(
                normalised(std::regex_replace(head.substr(open + 1, close - open - 1), angle, kPlaceholder)));
            open = close + 1;
        }
    }
    return out;
}

// Both lists come out sorted, because the sets are walked in order.
Drift compare(const std::set<std::string>& shown, const std::set<std::string>& documented) {
    Drift drift;
    for (const std::string& m : shown)
        if (!documented.count(m))
            drift.undocumented.push_back(m);
    for (const std::string& m : documented)
        if (!shown.count(m))
            drift.stale.push_back(m);
    return drift;
}

} // namespace message_docs
