#include "build/phases.h"
#include "host/progress.h"

// Hook for the animation sequences: sampled over the node list, which is
// still held while this runs.
void sequencePhase(BuildState& state) {
    if (state.data.ExportSequences == 1) {
        stepProgress(1, "Building animation sequences");
    } else {
        stepProgress(1, "Animation Sequences not exported");
    }
}
