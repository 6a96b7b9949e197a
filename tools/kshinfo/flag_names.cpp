/*
 * Turns flag words and type codes into the strings the reports show. The material, mesh and
 * sequence functions each hand a table of bit patterns to decode, which takes out the bits it
 * recognises and reports the rest as one hexadecimal entry, so no set bit is dropped silently.
 * Trigger states are split by hand because they mix a number with two flags.
 */
#include "flag_names.h"

#include "sequence_checks.h"

#include <cstdio>
#include <initializer_list>

namespace kshinfo {
namespace {

struct FlagName {
    std::uint32_t bits;
    const char* name;
};

// Names come out in table order, not bit order. A pattern matches only if all its bits are still
// set, and its bits are then cleared, so a pattern of several bits must precede its own subsets.
// Mesh flags 0xA0000000 give just "billboard-z", while 0x20000000 alone matches nothing and gives
// "other 0x20000000". A word of 0 gives an empty list.
std::vector<std::string> decode(std::uint32_t flags, std::initializer_list<FlagName> known) {
    std::vector<std::string> names;
    for (const FlagName& flag : known) {
        if ((flags & flag.bits) == flag.bits) {
            names.emplace_back(flag.name);
            flags &= ~flag.bits;
        }
    }
    if (flags != 0) {
        names.push_back("other " + hex(flags));
    }
    return names;
}

} // namespace

std::string hex(std::uint32_t value) {
    // Two characters for "0x", eight digits and the terminating 0.
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string scaleList(std::uint32_t flags) {
    const bool uniform = flags & kSequenceUniformScale;
    const bool aligned = flags & kSequenceAlignedScale;
    return uniform && aligned ? "both" : uniform ? "uniform" : aligned ? "aligned" : "none";
}

std::vector<std::string> materialFlagNames(std::uint32_t flags) {
    return decode(flags, {{0x00000004, "translucent"},
                          {0x00000008, "additive"},
                          {0x00000010, "subtractive"},
                          {0x00000020, "luminous"},
                          {0x00000040, "no-environment-map"},
                          {0x00000080, "no-mipmaps"},
                          {0x00000100, "no-mipmap-borders"},
                          {0x08000000, "ifl"},
                          {0x80000000, "reflectance-map"}});
}

std::vector<std::string> meshFlagNames(std::uint32_t flags) {
    // BillboardZ sets the billboard bit too, so it is matched first.
    return decode(flags,
                  {{0xA0000000, "billboard-z"}, {0x80000000, "billboard"}, {0x10000000, "encoded-normals"}});
}

std::vector<std::string> sequenceFlagNames(std::uint32_t flags) {
    return decode(flags, {{0x01, "uniform-scale"},
                          {0x02, "aligned-scale"},
                          {0x08, "blend"},
                          {0x10, "cyclic"},
                          {0x20, "triggers"}});
}

// The low 30 bits are the trigger's number and the top two are flags, so 0x80000003 gives "trigger
// 3" and "on". The number is present even when it is 0.
std::vector<std::string> triggerStateNames(std::uint32_t state) {
    std::vector<std::string> names = {"trigger " + std::to_string(state & 0x3FFFFFFFu)};
    if (state & 0x80000000u) {
        names.emplace_back("on");
    }
    if (state & 0x40000000u) {
        names.emplace_back("invert-on-reverse");
    }
    return names;
}

std::string meshTypeName(std::int32_t type) {
    switch (type) {
    case kMeshStandard:
        return "standard";
    case kMeshSkin:
        return "skin";
    case kMeshNull:
        return "null";
    default:
        return "type " + std::to_string(type);
    }
}

} // namespace kshinfo
