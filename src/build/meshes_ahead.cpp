/*
 * Meshes are extracted in a pipeline: the calling thread constructs each extraction and queues its
 * index, and whichever thread is free computes it. The caller's take() drives everything: it
 * starts the helpers on first use, tops up the queue, then works on the queue itself until the
 * wanted slot is done. The slots are sized once and never resized, so a thread can use its slot's
 * extraction while the lock is released.
 */
#include "build/meshes_ahead.h"

#include "base/parallel.h"
#include "build/detail_levels.h"
#include "build/phases.h"
#include "host/services.h"
#include "settings/host_queries.h"

bool buildsMesh(const ObjectInfo& record) {
    return record.ExportType == kExportMeshOrNode && hasPolygons(record.LWItemID);
}

// The calling thread counts as one of the threads: with 4, three helpers run and up to 8
// extractions are pending.
MeshesAhead::MeshesAhead(BuildState& state)
    : m_State(state), m_Threads(detailLevelCount(state.data) == 1 ? base::workerCount() : 1),
      m_Ahead(2 * m_Threads), m_Slots(state.data.ObjectInfoList.size()) {}

MeshesAhead::~MeshesAhead() {
    {
        // Setting the flag under the lock keeps a helper from missing it between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Changed.notify_all();
    for (std::thread& helper : m_Helpers)
        helper.join();
}

std::unique_ptr<MeshExtraction> MeshesAhead::take(std::size_t i) {
    if (m_Threads <= 1 || i >= m_Slots.size())
        return nullptr;
    if (m_Helpers.empty()) {
        m_Helpers.reserve(m_Threads - 1);
        for (std::size_t t = 1; t < m_Threads; ++t)
            m_Helpers.emplace_back([this] { help(); });
    }
    readAhead(i);
    Slot& slot = m_Slots[i];
    // Read without the lock because only the calling thread sets or moves this pointer.
    if (!slot.extraction)
        return nullptr;
    {
        // The calling thread computes what is queued rather than wait idle.
        std::unique_lock<std::mutex> lock(m_Mutex);
        while (!slot.done) {
            if (!m_Queue.empty())
                computeNext(lock);
            else
                m_Changed.wait(lock);
        }
        if (slot.failure)
            std::rethrow_exception(slot.failure);
    }
    --m_Pending;
    return std::move(slot.extraction);
}

void MeshesAhead::readAhead(std::size_t through) {
    const auto& records = m_State.data.ObjectInfoList;
    // What the builder sets for an object of one level before extracting it.
    m_State.data.CurrentDetailLevel = -1;
    // Object `through` is read even when the pending limit is reached; the limit only holds back
    // objects after it.
    for (; m_Next < records.size() && (m_Next <= through || m_Pending < m_Ahead); ++m_Next) {
        const ObjectInfo& record = *records[m_Next];
        const int node = buildsMesh(record) ? nodeOfItem(m_State, record.LWItemID) : -1;
        if (node < 0)
            continue;
        const LWObjectInfo* objects = hostServices().objects;
        const LWItemID boneSource = objects ? objects->boneSource(record.LWItemID) : record.LWItemID;
        m_Slots[m_Next].extraction = std::make_unique<MeshExtraction>(
            m_State.data, m_State.prefs, MeshSource{record.LWItemID, boneSource, record.LWItemID, node});
        ++m_Pending;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(m_Next);
        }
        m_Changed.notify_one();
    }
}

void MeshesAhead::help() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Changed.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
        if (m_Stop)
            return;
        computeNext(lock);
    }
}

// Needs the lock held and a non-empty queue, and returns with the lock held again.
void MeshesAhead::computeNext(std::unique_lock<std::mutex>& lock) {
    const std::size_t i = m_Queue.front();
    m_Queue.pop_front();
    Slot& slot = m_Slots[i];
    MeshExtraction* extraction = slot.extraction.get();
    lock.unlock();
    std::exception_ptr failure;
    try {
        extraction->compute();
    } catch (...) {
        // Kept for take() to rethrow, since an exception leaving a helper's thread function would
        // end the program.
        failure = std::current_exception();
    }
    lock.lock();
    slot.failure = failure;
    slot.done = true;
    // Wakes all, as the caller waits for one particular slot while helpers wait for work.
    m_Changed.notify_all();
}
