#include "build/phases.h"
#include "host/progress.h"

// Hook for the collision geometry: bounding boxes and cylinders, or the
// collision and line-of-sight meshes of the scene, with their details. Runs
// after the visible objects' bounds and before the subshape is made.
void collisionPhase(BuildState& state) {
    if (state.data.CollisionType != kCollisionNone) {
        stepProgress(1, "Building collision objects");
    } else {
        stepProgress(1, "Collision objects not built");
    }
}
