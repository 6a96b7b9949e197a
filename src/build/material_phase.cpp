#include "build/phases.h"
#include "host/progress.h"

// Hook for the materials: the scene's surfaces and their material attributes
// become materials here, each entered in MaterialSurfaces so that mesh
// extraction can find a polygon's material. Until then the shape has no
// materials and every primitive carries the no-material type word.
void materialPhase(BuildState& state) {
    if (state.data.ExportMaterials == 1) {
        stepProgress(1, "Building materials");
    } else {
        stepProgress(1, "Materials not exported");
    }
}
