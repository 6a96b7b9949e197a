// Short fingerprints of files for tests that pin exported bytes: FNV-1a,
// 64 bits, as "0x" and sixteen hexadecimal digits.
#pragma once

#include "process.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace e2e {

class Fnv1a {
public:
    void add(const std::string& bytes) {
        for (unsigned char c : bytes) {
            m_Hash ^= c;
            m_Hash *= 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return m_Hash; }

private:
    std::uint64_t m_Hash = 0xCBF29CE484222325ull;
};

inline std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(value));
    return text;
}

inline std::string fileHash(const std::filesystem::path& path) {
    Fnv1a hash;
    hash.add(slurp(path));
    return hex(hash.value());
}

} // namespace e2e
