/*
 * Runs the export phases in a fixed order over one shared BuildState, so what one phase leaves
 * there is what the next one starts from. A non-finite value is recorded in that state as a
 * two-line message, and refused() is tested at checkpoints, not after each phase. Each return of
 * build() comes after cleanUp().
 */
#include "build/shape_builder.h"

#include "build/finite_values.h"
#include "build/phases.h"
#include "settings/node_list.h"

CLWShapeBuilder::CLWShapeBuilder(CLWData& data, const Preferences& prefs) : m_State(data, prefs) {}

bool CLWShapeBuilder::build() {
    m_State.data.ExportingShape = true;
    materialPhase(m_State);
    nodePhase(m_State);
    if (!refuseNonFinite(checkNodeTransforms(m_State.shape)))
        objectPhase(m_State);
    if (m_State.refused()) {
        cleanUp();
        return false;
    }
    // Counted before the detail and collision phases, so objects they append are not included.
    m_State.visibleObjectCount = static_cast<int>(m_State.shape.objects.size());
    detailPhase(m_State);
    if (!refuseNonFinite(placeObjectGeometry(m_State.shape)))
        collisionPhase(m_State);
    if (m_State.refused()) {
        cleanUp();
        return false;
    }
    addSubShape();
    // Again, now that the collision objects are in.
    if (refuseNonFinite(placeObjectGeometry(m_State.shape))) {
        cleanUp();
        return false;
    }
    m_State.shape.setSmallestSize(m_State.data.MinPixelSize);
    sequencePhase(m_State);
    if (!m_State.refused())
        refuseNonFinite(checkSequenceKeys(m_State.shape));
    // The refusal lines survive cleanUp(), so the caller can still read them after build()
    // returns.
    cleanUp();
    return !m_State.refused();
}

// A value the file cannot carry refuses the shape, naming where it is.
bool CLWShapeBuilder::refuseNonFinite(const NonFinite& found) {
    if (!found.found())
        return false;
    std::string where = found.where;
    // Only an ASCII lower-case first letter is raised: 'n' (110) becomes 110 - 97 + 65 = 78, 'N'.
    if (!where.empty() && where[0] >= 'a' && where[0] <= 'z')
        where[0] = static_cast<char>(where[0] - 'a' + 'A');
    m_State.refusedLine1 = where + ": " + found.what + ".";
    m_State.refusedLine2 = "A KSH file holds only finite numbers, so the shape is not written.";
    return true;
}

void CLWShapeBuilder::addSubShape() {
    KSH::Shape& shape = m_State.shape;
    KSH::SubShape sub;
    // The counts are the list sizes at this moment; anything appended later falls outside the
    // sub-shape.
    sub.nodeCount = static_cast<int32_t>(shape.nodes.size());
    sub.objectCount = static_cast<int32_t>(shape.objects.size());
    sub.decalCount = static_cast<int32_t>(shape.decals.size());
    shape.subShapes.push_back(sub);
}

// Nothing of the working state may carry over into the next export.
void CLWShapeBuilder::cleanUp() {
    m_State.data.ExportingShape = false;
    m_State.nodeList.release();
    clearMaterialSurfaces(m_State.data);
}
