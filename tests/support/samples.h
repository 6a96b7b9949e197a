// The sample files from the host that some tests read. They live outside the
// project (the build is pointed at them with KESTREL_SHARED_DIR), so a clone on
// its own does not have them: the tests that need them sit in suites whose
// names end in "Samples", which skip with one line naming the folder when it
// is absent, and carry the CTest label `samples`.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel_test {

// The shared folder: KESTREL_SHARED_DIR in the environment, else the one the
// build was configured with.
inline std::filesystem::path sharedDir() {
    if (const char* fromEnvironment = std::getenv("KESTREL_SHARED_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
#ifdef KESTREL_SHARED_DIR
    return KESTREL_SHARED_DIR;
#else
    return {};
#endif
}

inline std::filesystem::path samplesDir() {
    return sharedDir() / "samples" / "lightwave";
}
inline std::filesystem::path samplePath(const std::string& relative) {
    return samplesDir() / relative;
}

inline bool haveSamples() {
    std::error_code ec;
    return std::filesystem::is_directory(samplesDir(), ec);
}

// A file a test cannot do without. Missing or unreadable, it fails the test
// that asked for it by name (gtest reports the exception), rather than giving
// an empty buffer that a later step misreads.
inline std::string readFixtureText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the test fixture " + path.string() + ": " +
                                 std::strerror(errno));
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        throw std::runtime_error("cannot read the test fixture " + path.string());
    return text;
}

inline std::vector<uint8_t> readFixtureBytes(const std::filesystem::path& path) {
    const std::string text = readFixtureText(path);
    return {text.begin(), text.end()};
}

// Base of the suites that read the samples: skips each test when the folder
// is absent.
class SamplesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveSamples())
            GTEST_SKIP() << "sample files not found in " << samplesDir().string();
    }
};

template <class Param> class SamplesTestWithParam : public ::testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (!haveSamples())
            GTEST_SKIP() << "sample files not found in " << samplesDir().string();
    }
};

} // namespace kestrel_test

// For fixtures that already have a SetUp of their own.
#define KESTREL_SKIP_WITHOUT_SAMPLES()                                                                       \
    do {                                                                                                     \
        if (!::kestrel_test::haveSamples())                                                                  \
            GTEST_SKIP() << "sample files not found in " << ::kestrel_test::samplesDir().string();           \
    } while (0)
