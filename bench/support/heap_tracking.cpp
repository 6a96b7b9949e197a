// Every allocation of the benchmark process counted, so that a phase's
// benchmark can report the heap it needed at its peak.
#include "bench_support.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> g_InUse{0};
std::atomic<std::size_t> g_Peak{0};

// Asks for at least one byte, because malloc(0) may return null and would then be taken for
// exhausted memory.
void* allocate(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        throw std::bad_alloc();
    // Counts the block's usable size, which can exceed the request; release() subtracts the same
    // measure, so the two balance without a stored size.
    const std::size_t now = g_InUse += malloc_usable_size(p);
    std::size_t peak = g_Peak.load();
    // A failed exchange reloads the peak, so the loop ends once this value is stored or another
    // thread has stored one at least as high.
    while (now > peak && !g_Peak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void release(void* p) noexcept {
    if (p == nullptr)
        return;
    // The size has to be read before the block is freed.
    g_InUse -= malloc_usable_size(p);
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}

namespace KestrelBench {

std::size_t heapInUse() {
    return g_InUse.load();
}
std::size_t heapPeak() {
    return g_Peak.load();
}
void resetHeapPeak() {
    // Restarts from the current level, not zero: with 10 MB held, a later rise of 3 MB gives a
    // peak of 13 MB.
    g_Peak.store(g_InUse.load());
}

} // namespace KestrelBench
