// Independent work on many threads: every index once, the caller's answer
// the same on one thread as on many, failures passed on.
#include "base/parallel.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Checks how many workers are chosen and how indexed work is run, with KESTREL_THREADS setting the
// number of threads. A Threads object sets or clears that variable for its scope and clears it on
// leaving, so one case does not affect the next. The tests cover the count, single runs of each
// index, order on one thread, and exceptions.
class Threads {
public:
    explicit Threads(const char* count) {
        if (count)
            ::setenv("KESTREL_THREADS", count, 1);
        else
            ::unsetenv("KESTREL_THREADS");
    }
    ~Threads() { ::unsetenv("KESTREL_THREADS"); }
};

// The cores the test may run on, which a pinned run (taskset) limits.
unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    // At least 1, so the expected count stays usable even if the mask came back empty.
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

TEST(WorkerCount, FollowsKestrelThreadsOrElseTheCoresItMayUse) {
    const unsigned machine = std::min(usableCores(), 64u);
    struct Case {
        const char* setting;
        unsigned count;
    };
    // Unset, empty, zero, negative and partly numeric settings are expected to fall back to the
    // core count, while 100000 is cut to the limit of 64.
    const Case cases[] = {
        {nullptr, machine}, {"", machine},   {"3", 3},        {"1", 1},
        {"0", machine},     {"-2", machine}, {"4x", machine}, {"100000", 64},
    };
    for (const Case& c : cases) {
        const Threads set(c.setting);
        EXPECT_EQ(base::workerCount(), c.count) << (c.setting ? c.setting : "(unset)");
    }
}

TEST(WorkerCount, APinnedRunGetsThreadsForItsCoresOnly) {
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    // Core 0 may be outside the allowed set, so the first permitted one is searched for.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const Threads unset(nullptr);
    // The count is kept and the full mask restored before the comparison, so that a wrong count
    // does not leave later tests on one core.
    const unsigned pinned = base::workerCount();
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(pinned, 1u);
}

TEST(ForEachIndex, RunsEveryIndexOnceIntoItsOwnSlot) {
    for (const char* threads : {"1", "3", "16"}) {
        const Threads set(threads);
        // Plain ints are enough here, as each index writes its own slot; the shared total has to
        // be atomic. The expected sum of 0 to 999 is 499500.
        std::vector<int> runs(1000, 0);
        std::atomic<int> total{0};
        base::forEachIndex(runs.size(), [&](std::size_t i) {
            ++runs[i];
            total += static_cast<int>(i);
        });
        EXPECT_EQ(runs, std::vector<int>(1000, 1)) << threads;
        EXPECT_EQ(total.load(), 999 * 1000 / 2) << threads;
    }
    const Threads set("4");
    base::forEachIndex(0, [](std::size_t) { ADD_FAILURE() << "no index to run"; });
}

TEST(ForEachIndex, OneThreadRunsInOrderOnTheCaller) {
    const Threads set("1");
    std::vector<std::size_t> order;
    const auto caller = std::this_thread::get_id();
    base::forEachIndex(5, [&](std::size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // No lock is needed for the vector, because the calls are expected on the calling thread
        // alone.
        order.push_back(i);
    });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
}

TEST(ForEachIndex, TheLowestFailingIndexIsRethrownAfterAllRan) {
    for (const char* threads : {"1", "8"}) {
        const Threads set(threads);
        std::atomic<int> ran{0};
        try {
            base::forEachIndex(100, [&](std::size_t i) {
                ++ran;
                // Two tasks fail so that the choice between them is tested: on eight threads 60
                // may throw before 17, yet 17 must be reported. On one thread indices 0 to 17 run,
                // which makes 18 calls.
                if (i == 17 || i == 60)
                    throw std::runtime_error("task " + std::to_string(i));
            });
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "task 17") << threads;
        }
        // One thread stops at the first failure, as a plain loop would.
        EXPECT_EQ(ran.load(), std::string(threads) == "1" ? 18 : 100) << threads;
    }
}

} // namespace
