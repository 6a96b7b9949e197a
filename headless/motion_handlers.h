// Item motion handlers applied to items: what "ApplyServer" makes of a
// registered server, and what the host runs when it moves to a frame.
#pragma once

#include "lw_motion.h"

namespace headless {

// One application of an item motion handler: the record its activation
// filled and the instance its create gave. Shared by the copies of the
// item's server list; the last one to go destroys the instance, so that
// removing the server (or the scene) destroys it even while a frame is
// being evaluated.
struct MotionInstance {
    LWItemMotionHandler handler{};
    void* instance = nullptr;

    MotionInstance() = default;
    MotionInstance(const MotionInstance&) = delete;
    MotionInstance& operator=(const MotionInstance&) = delete;
    ~MotionInstance();

    unsigned int flags() const { return handler.flags ? handler.flags(instance) : 0u; }
};

} // namespace headless
