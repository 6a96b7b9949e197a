#pragma once

#include <cstdint>

// Persistent identity of one material-attributes instance: the host's system
// ID and the instance's creation time in whole seconds. Both must match.
struct MaterialKey {
    std::int32_t SystemID = 0;
    std::int32_t CreationTime = 0;

    friend bool operator==(const MaterialKey&, const MaterialKey&) = default;
};
