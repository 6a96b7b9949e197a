// The meshes of the objects ahead of the object phase. The host is read for
// each object in turn on the calling thread, a few objects ahead of the one
// being built, while helper threads compute the meshes from what was read;
// the builder takes them in object order, so that every host error and
// monitor line comes where extracting one object after the other shows it.
// Only objects of one detail level are taken ahead: a later level's
// extraction depends on where the level before it was placed. What the
// builder never takes (after a refusal) is dropped unseen.
#pragma once

#include "build/build_state.h"
#include "build/mesh_extraction.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Whether the object phase builds a mesh for this object.
bool buildsMesh(const ObjectInfo& record);

class MeshesAhead {
public:
    // Takes no object ahead on one thread (KESTREL_THREADS=1, one core) or
    // when the objects have several detail levels.
    explicit MeshesAhead(BuildState& state);
    ~MeshesAhead();
    MeshesAhead(const MeshesAhead&) = delete;
    MeshesAhead& operator=(const MeshesAhead&) = delete;

    // The computed extraction of object `i`'s mesh, ready for its finish();
    // null for an object the builder extracts itself. Objects are taken in
    // increasing order, each at most once; a failure of its computation is
    // thrown here.
    std::unique_ptr<MeshExtraction> take(std::size_t i);

private:
    struct Slot {
        std::unique_ptr<MeshExtraction> extraction;
        std::exception_ptr failure;
        bool done = false;
    };

    void readAhead(std::size_t through);
    void help();
    // Computes the first queued extraction, the lock released meanwhile.
    void computeNext(std::unique_lock<std::mutex>& lock);

    BuildState& m_State;
    std::size_t m_Threads;
    std::size_t m_Ahead;    // extractions read but not taken, at most
    std::size_t m_Next = 0; // the first object not looked at yet
    std::size_t m_Pending = 0;
    std::vector<Slot> m_Slots; // one per object of the list
    std::vector<std::thread> m_Helpers;

    std::mutex m_Mutex; // guards what follows, and each slot's failure and done
    std::condition_variable m_Changed;
    std::deque<std::size_t> m_Queue; // read, not yet being computed, in object order
    bool m_Stop = false;
};
