/*
 * Helpers shared by the parts of the import: letter-case folding, the axis swap, name cleaning and
 * material keys, none of which keeps state between calls.
 */
#include "plan_support.h"

#include <cctype>

namespace kshimport {
namespace {

constexpr std::int32_t kImportedKeySystem = 0x4B534849;
constexpr std::size_t kNameChars = 255;

} // namespace

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::array<double, 3> hostPoint(const kshinfo::Point& p) {
    return {p.x, p.z, p.y};
}

std::string cleanName(const std::string& name, std::vector<std::string>& notes) {
    std::string clean = name;
    // The cast keeps bytes of 0x80 and up, such as those of UTF-8 letters, from comparing as
    // negative and becoming "_".
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    if (clean != name)
        notes.push_back("the name \"" + clean + "\" held control characters; they became \"_\"");
    // A long name is only noted, not cut: the returned name keeps its full length.
    if (clean.size() > kNameChars)
        notes.push_back("the name \"" + clean.substr(0, 40) + "...\" is longer than the " +
                        std::to_string(kNameChars) + " characters the exporter keeps of a name");
    return clean;
}

std::array<std::int32_t, 2> materialAttributesKey(std::int32_t material) {
    return {kImportedKeySystem, material + 1};
}

} // namespace kshimport
