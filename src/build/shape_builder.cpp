#include "build/shape_builder.h"

#include "build/phases.h"
#include "settings/node_list.h"

CLWShapeBuilder::CLWShapeBuilder(CLWData& data, const Preferences& prefs) : m_State(data, prefs) {}

bool CLWShapeBuilder::build() {
    materialPhase(m_State);
    nodePhase(m_State);
    objectPhase(m_State);
    if (m_State.refused()) {
        cleanUp();
        return false;
    }
    m_State.visibleObjectCount = static_cast<int>(m_State.shape.objects.size());
    detailPhase(m_State);
    computeShapeBounds();
    collisionPhase(m_State);
    addSubShape();
    // Again, now that the collision objects are in.
    computeShapeBounds();
    m_State.shape.setSmallestSize(m_State.data.MinPixelSize);
    sequencePhase(m_State);
    cleanUp();
    return !m_State.refused();
}

void CLWShapeBuilder::computeShapeBounds() {
    KSH::Shape& shape = m_State.shape;
    shape.computeBounds();
    shape.computeCenter();
    shape.computeRadius();
    shape.computeCylinderRadius();
}

void CLWShapeBuilder::addSubShape() {
    KSH::Shape& shape = m_State.shape;
    KSH::SubShape sub;
    sub.nodeCount = static_cast<int32_t>(shape.nodes.size());
    sub.objectCount = static_cast<int32_t>(shape.objects.size());
    sub.decalCount = static_cast<int32_t>(shape.decals.size());
    shape.subShapes.push_back(sub);
}

// Nothing of the working state may carry over into the next export.
void CLWShapeBuilder::cleanUp() {
    releaseNodeList(m_State.data);
    clearMaterialSurfaces(m_State.data);
    m_State.RootNodeIndex = -1;
}
