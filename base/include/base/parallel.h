// Independent work spread over the machine's cores. The tasks of one call
// share nothing but what they only read; each writes its own result slot,
// which the caller then uses in index order, so the outcome is the same on
// one thread as on many.
#pragma once

#include <cstddef>
#include <functional>

namespace base {

// How many threads independent work may use: KESTREL_THREADS when it holds a
// positive count, else the cores the process may run on (at least 1).
unsigned workerCount();

// Runs task(0) to task(count - 1), each once, on up to workerCount() threads
// (the calling thread among them), and returns when every one has. With one
// thread, or one task, they run in order on the calling thread, and an
// exception ends the loop there as in a plain loop; on several threads every
// task runs and the exception of the lowest failing index is rethrown once
// all have ended.
void forEachIndex(std::size_t count, const std::function<void(std::size_t)>& task);

} // namespace base
