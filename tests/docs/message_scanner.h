// Finds the texts a program shows as messages in its C++ sources, and the
// texts a page of messages documents, in one form both can be compared in.
//
// A message is found where it is shown: at a call of one of the functions
// that show messages (a "sink", such as `showError(` or `<< "error: "`). Its
// string literals are joined as the compiler joins them, so a literal that
// clang-format wrapped is still one text; what is computed at run time (a
// name, a number, a format's %i) becomes a placeholder, written `<...>` on
// the page. Each branch of a `?:` is a message of its own, and a named
// constant of the sources (`kNoMeshPrefix`) stands for its text.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace message_docs {

// A call's message is its arguments, up to the bracket that closes the call
// (the sink ends in `(` or `{`); a statement's (`toStatementEnd`) is all of
// it after the sink's first token, up to its `;`. Its matching is exact but
// for a closing literal, which starts the message's first one.
struct Sink {
    std::string token;
    bool toStatementEnd = false;
};

// The placeholder of a normalised message.
inline constexpr char kPlaceholder[] = "<>";

// Named text constants of the sources: `kName[] = "..."` and
// `kName = "..."`, keyed by their name without namespace.
std::map<std::string, std::string> textConstants(const std::string& source);

// The messages of one source file: every argument of a sink that holds
// words, normalised.
std::set<std::string> scanMessages(const std::string& source, const std::vector<Sink>& sinks,
                                   const std::map<std::string, std::string>& constants);

// The messages a page documents: on every line that starts with "- `", the
// backquoted texts before the first " — ", with `<anything>` a placeholder.
std::set<std::string> documentedMessages(const std::string& page);

// Collapses white space and runs of placeholders.
std::string normalised(const std::string& text);

struct Drift {
    std::vector<std::string> undocumented; // shown by the code, missing on the page
    std::vector<std::string> stale;        // on the page, shown by no code
};
Drift compare(const std::set<std::string>& shown, const std::set<std::string>& documented);

} // namespace message_docs
