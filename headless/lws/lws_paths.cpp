#include "headless/lws/lws_paths.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>

namespace headless::lws {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPathLength = 4096;
// The candidates an error names; the rest are counted.
constexpr size_t kShownCandidates = 5;

// On Windows a drive letter may name this machine's own disk, as the host
// there takes it: such a path is tried as it is before the other bases.
#ifdef _WIN32
constexpr bool kDrivesAreLocal = true;
#else
constexpr bool kDrivesAreLocal = false;
#endif

struct Normalized {
    std::vector<std::string> parts; // relative components
    bool absolute = false;          // a path of this machine: '/' first (or a drive on Windows)
    std::string root = "/";         // where an absolute path starts: "/" or "C:/"
};

Normalized normalize(std::string_view written) {
    std::string s(written);
    std::replace(s.begin(), s.end(), '\\', '/');
    Normalized n;
    // A drive ("C:") or volume ("HD1:") names another machine's disk.
    const size_t colon = s.find(':');
    const size_t slash = s.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        if (kDrivesAreLocal && colon == 1 && std::isalpha(static_cast<unsigned char>(s[0])) && slash == 2) {
            n.absolute = true;
            n.root = s.substr(0, 3);
        }
        s.erase(0, colon + 1);
    } else {
        n.absolute = !s.empty() && s.front() == '/';
    }
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('/', start);
        if (end == std::string::npos) {
            end = s.size();
        }
        if (end > start && s.compare(start, end - start, ".") != 0) {
            n.parts.push_back(s.substr(start, end - start));
        }
        start = end + 1;
    }
    return n;
}

bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool isThere(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

fs::path joined(const fs::path& base, const std::vector<std::string>& parts, size_t from) {
    fs::path p = base;
    for (size_t i = from; i < parts.size(); ++i) {
        p /= parts[i];
    }
    return p;
}

// `base` and the parts from `from` on, lexically normal (no ".", no
// "name/.."), as one string: built in one pass, so that the many tails of a
// long path cost no more than their characters.
std::string normalJoin(const std::string& base, const std::vector<std::string>& parts, size_t from) {
    const bool absolute = !base.empty() && base.front() == '/';
    std::vector<std::string_view> kept;
    const auto add = [&](std::string_view part) {
        if (part.empty() || part == ".") {
            return;
        }
        if (part == ".." && !kept.empty() && kept.back() != "..") {
            kept.pop_back();
        } else if (part != ".." || !absolute) {
            kept.push_back(part);
        }
    };
    for (size_t start = 0; start <= base.size();) {
        const size_t end = std::min(base.find('/', start), base.size());
        add(std::string_view(base).substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = from; i < parts.size(); ++i) {
        add(parts[i]);
    }
    std::string out = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        out += (i == 0 ? "" : "/");
        out += kept[i];
    }
    return out.empty() ? "." : out;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::unordered_set<std::string> lowerCaseNames(const fs::path& folder) {
    std::unordered_set<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.insert(lowerCase(it->path().filename().string()));
    }
    return names;
}

// Each component matched regardless of case, walking down from `base`.
std::optional<fs::path> findNoCase(const fs::path& base, const std::vector<std::string>& parts, size_t from) {
    fs::path at = base;
    for (size_t i = from; i < parts.size(); ++i) {
        if (parts[i] == "..") {
            at /= "..";
            continue;
        }
        std::error_code ec;
        fs::directory_iterator it(at.empty() ? fs::path(".") : at, ec);
        std::optional<fs::path> match;
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            if (sameNoCase(it->path().filename().string(), parts[i])) {
                match = it->path();
                break;
            }
        }
        if (!match) {
            return std::nullopt;
        }
        at = *match;
    }
    return isFile(at) ? std::optional<fs::path>(at) : std::nullopt;
}

// Where the tails start: the whole path, the part from an "Objects" folder,
// then shorter and shorter tails.
std::vector<size_t> tailStarts(const std::vector<std::string>& parts) {
    std::vector<size_t> starts = {0};
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        if (sameNoCase(parts[i], "Objects")) {
            starts.push_back(i);
            break;
        }
    }
    const size_t fromObjects = starts.size() > 1 ? starts[1] : 0;
    for (size_t i = 1; i < parts.size(); ++i) {
        if (i != fromObjects && parts[i] != "..") {
            starts.push_back(i);
        }
    }
    return starts;
}

} // namespace

ResolvedPath resolveObjectPath(std::string_view written, const fs::path& sceneFolder,
                               const fs::path& contentFolder) {
    ResolvedPath out;
    std::string_view trimmed = written;
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t' || trimmed.back() == '\r')) {
        trimmed.remove_suffix(1);
    }
    const std::string shown = "'" + std::string(trimmed) + "'";
    if (trimmed.size() > kMaxPathLength) {
        out.error = "object path of " + std::to_string(trimmed.size()) + " characters is too long";
        return out;
    }
    const Normalized n = normalize(trimmed);
    if (n.parts.empty()) {
        out.error = "object path " + shown + " names no file";
        return out;
    }
    if (n.absolute) {
        const fs::path p = joined(n.root, n.parts, 0);
        out.tried.push_back(p);
        ++out.lookups;
        if (isFile(p)) {
            out.path = p;
            return out;
        }
    }

    std::vector<fs::path> bases;
    auto addBase = [&](const fs::path& folder) {
        const fs::path b = folder.lexically_normal();
        if (std::find(bases.begin(), bases.end(), b) == bases.end()) {
            bases.push_back(b);
        }
    };
    if (!contentFolder.empty()) {
        addBase(contentFolder);
    }
    const fs::path scene = sceneFolder.empty() ? fs::path(".") : sceneFolder;
    addBase(scene);
    addBase(scene / "..");
    addBase(scene / ".." / "..");

    // Bases and tails can give one candidate several times ("a/../b"): each
    // is tried once, looked up in a hash set rather than in the list.
    const std::vector<size_t> starts = tailStarts(n.parts);
    std::unordered_set<std::string> seen;
    for (const fs::path& p : out.tried) {
        seen.insert(p.string());
    }
    size_t& candidates = out.candidates;
    candidates = out.tried.size();
    for (const fs::path& base : bases) {
        for (size_t from : starts) {
            std::string p = normalJoin(base.string(), n.parts, from);
            if (!seen.insert(p).second) {
                continue;
            }
            ++candidates;
            if (out.tried.size() < kShownCandidates) {
                out.tried.emplace_back(p);
            }
            // No file lies below a first component that is not there; that
            // short look saves parsing the whole candidate when the path is long.
            ++out.lookups;
            if (n.parts[from] != ".." && !isThere(base / n.parts[from])) {
                continue;
            }
            ++out.lookups;
            if (isFile(p)) {
                out.path = p;
                return out;
            }
        }
    }
    for (const fs::path& base : bases) {
        // The base's names read once: a tail whose first name is not among
        // them is not searched for.
        const std::unordered_set<std::string> names = lowerCaseNames(base);
        ++out.lookups;
        for (size_t from : starts) {
            if (n.parts[from] != ".." && !names.contains(lowerCase(n.parts[from]))) {
                continue;
            }
            ++out.lookups;
            if (std::optional<fs::path> p = findNoCase(base, n.parts, from)) {
                out.path = *p;
                return out;
            }
        }
    }

    out.error = "cannot find object file " + shown + "; tried";
    for (size_t i = 0; i < out.tried.size(); ++i) {
        out.error += (i == 0 ? " " : ", ") + out.tried[i].string();
    }
    if (candidates > out.tried.size()) {
        out.error += " and " + std::to_string(candidates - out.tried.size()) + " more";
    }
    out.error += " (and the same names in any case)";
    return out;
}

} // namespace headless::lws
