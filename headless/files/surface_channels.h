// How the surface sub-chunks of an object file meet the host's surface
// channels, both ways.
#pragma once

#include "headless/lwo2/lwo2_model.h"

#include <string_view>

namespace headless::files {

struct ChannelName {
    lwo2::Id id;
    const char* name;
};

// Sub-chunks of one value and an envelope, by the channel name the host's
// surface functions answer them under.
inline constexpr ChannelName kValueChannels[] = {
    {lwo2::ids::LUMI, "Luminosity"},
    {lwo2::ids::DIFF, "Diffuse"},
    {lwo2::ids::SPEC, "Specularity"},
    {lwo2::ids::REFL, "Reflectivity"},
    {lwo2::ids::TRAN, "Transparency"},
    {lwo2::ids::TRNL, "Translucency"},
    {lwo2::ids::GLOS, "Glossiness"},
    {lwo2::ids::SHRP, "DiffuseSharpness"},
    {lwo2::ids::BUMP, "Bump"},
    {lwo2::ids::RIND, "IOR"},
    {lwo2::ids::RSAN, "ReflectionSeamAngle"},
    {lwo2::ids::RBLR, "ReflectionBlur"},
    {lwo2::ids::TBLR, "RefractionBlur"},
    {lwo2::ids::CLRH, "ColorHighlights"},
    {lwo2::ids::CLRF, "ColorFilter"},
    {lwo2::ids::ADTR, "AdditiveTransparency"},
    {lwo2::ids::GVAL, "GlowValue"},
};

// The channels a texture layer may drive (its CHAN), by the name of the
// host's texture on the surface.
inline constexpr ChannelName kTextureChannels[] = {
    {lwo2::ids::COLR, "BaseColor"},    {lwo2::ids::DIFF, "Diffuse"},    {lwo2::ids::LUMI, "Luminosity"},
    {lwo2::ids::SPEC, "Specularity"},  {lwo2::ids::GLOS, "Glossiness"}, {lwo2::ids::REFL, "Reflectivity"},
    {lwo2::ids::TRAN, "Transparency"}, {lwo2::ids::RIND, "IOR"},        {lwo2::ids::TRNL, "Translucency"},
    {lwo2::ids::BUMP, "Bump"},
};

// nullptr when the file has no such channel.
inline const char* textureChannelName(lwo2::Id id) {
    for (const ChannelName& c : kTextureChannels)
        if (c.id == id)
            return c.name;
    return nullptr;
}

// 0 when the name is no texture channel of a file.
inline lwo2::Id textureChannelId(std::string_view name) {
    for (const ChannelName& c : kTextureChannels)
        if (name == c.name)
            return c.id;
    return 0;
}

} // namespace headless::files
