// The command interpreter: the commands the module issues, each checked
// strictly (a malformed or unknown command fails and changes nothing).
#include "headless/host.h"

#include <charconv>
#include <sstream>

namespace headless {

namespace {

// Splits at whitespace, so repeated blanks leave no empty words and an argument cannot itself
// contain a blank. A blank line gives an empty list, which matches no command.
std::vector<std::string> words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The number must fill the whole text: "12a" fails although 12 has by then been written to
// `value`, so callers parse into a local and look at the result first. `from_chars` takes no 0x
// prefix, hence the skip for base 16; a bare "0x" keeps its prefix and fails at the x.
template <typename T> bool parse(const std::string& text, T& value, int base = 10) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    return ec == std::errc() && ptr == end && begin != end;
}

} // namespace

bool Host::runCommand(std::string_view line) {
    const std::vector<std::string> w = words(line);
    bool ok = false;
    if (w.size() == 2 && w[0] == "GoToFrame") {
        LWFrame frame = 0;
        if ((ok = parse(w[1], frame))) {
            moveToFrame(frame);
        }
    } else if (w.size() == 2 && w[0] == "SelectItem") {
        LWItemID id = 0;
        if ((ok = parse(w[1], id, 16) && scene_.find(id) != nullptr)) {
            selection_ = {id};
        }
    } else if (w.size() == 3 && w[0] == "ApplyServer" && w[1] == LWCLASS_MASTER_HANDLER) {
        // A master belongs to the scene, not to the selection.
        ok = addMaster(w[2]);
    } else if (w.size() == 3 && w[0] == "ApplyServer") {
        // Every selected item must take the server before any gets it.
        std::vector<Server> applied(selection_.size());
        ok = !selection_.empty();
        // The loop stops at the first refusal; what was made so far stays in `applied` and no
        // item's list has changed yet.
        for (size_t i = 0; ok && i < selection_.size(); ++i) {
            ok = applyServer(selection_[i], w[1], w[2], applied[i]);
        }
        for (size_t i = 0; ok && i < selection_.size(); ++i) {
            scene_.item(selection_[i]).servers.push_back(std::move(applied[i]));
        }
    } else if (w.size() == 3 && w[0] == "RemoveServer") {
        int index = 0;
        // The index counts from 1 and only among servers of the named class: with servers A, B, A,
        // "RemoveServer A 2" takes the third entry.
        ok = parse(w[2], index) && index >= 1 && !selection_.empty();
        // Every selected item must have that server before any loses it.
        auto nth = [&](Item& item) {
            int n = 0;
            for (auto it = item.servers.begin(); it != item.servers.end(); ++it) {
                if (it->className == w[1] && ++n == index) {
                    return it;
                }
            }
            return item.servers.end();
        };
        for (LWItemID id : selection_) {
            Item& item = scene_.item(id);
            ok = ok && nth(item) != item.servers.end();
        }
        if (ok) {
            for (LWItemID id : selection_) {
                Item& item = scene_.item(id);
                item.servers.erase(nth(item));
            }
        }
    }
    // Failed commands are recorded too, and the record is in place before the frame listener runs.
    commands_.push_back(CommandRecord{std::string(line), ok});
    if (echo_ && !ok) {
        *echo_ << "command failed: " << line << '\n';
    }
    // `ok` is tested first because `w` may be empty; it is true only after a branch has matched
    // `w[0]`.
    if (ok && w[0] == "GoToFrame" && frameListener_) {
        frameListener_(scene_.timing.currentFrame);
    }
    return ok;
}

} // namespace headless
