#include "build/phases.h"
#include "host/progress.h"
#include "settings/node_list.h"
#include "shape/math.h"

void nodePhase(BuildState& state) {
    stepProgress(1, "Building nodes");
    state.nodeList.take(state.data);

    KSH::Shape& shape = state.shape;
    const float s = state.data.ScaleFactor;
    // Appended in list order, so a shape node's index is its NodeInfo's Index.
    for (const NodeInfo& info : state.data.NodeList) {
        KSH::Node node;
        node.nameIndex = shape.addName(info.Name);
        node.parentIndex = info.ParentIndex;
        shape.nodes.push_back(node);
        // The host's y axis points up, the shape's z axis.
        shape.restTranslations.push_back({info.Position[0] * s, info.Position[2] * s, info.Position[1] * s});
        shape.restRotations.push_back(KSH::fromEuler(info.Rotation[1], info.Rotation[2], info.Rotation[0]));
    }
}

int nodeOfItem(const BuildState& state, LWItemID item) {
    int node = nodeIndexOf(state.data, item);
    return node >= 0 ? node : state.data.RootNodeIndex;
}
