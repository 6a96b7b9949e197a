/*
 * Turns each sequence of the settings into a record in the shape, with its keys, triggers and
 * object states appended to lists that all sequences share. A record finds its data only through
 * start indices, so each one is taken from a list's current size before anything is appended
 * there. The phase steps the host through the preview for IK once, maps object entries to shape
 * objects once, then runs one SequenceBuilder per sequence. It stops at the first sequence whose
 * member sets would be too large, with the reason left in the build state.
 */
#include "build/phases.h"

#include "build/sequence_sampling.h"
#include "host/progress.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "settings/host_queries.h"
#include "settings/text.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

// The shape object made from each entry of the object list, -1 for an entry
// that is not one of the exported mesh objects (left out, not a mesh, or not
// exported at all).
std::vector<int> shapeObjectOfEntries(const BuildState& state) {
    // Parallel to ObjectInfoList: addVisibility indexes the result with the same entry number. An
    // item is matched by its ID, and the first exported object with that ID wins.
    const auto& entries = state.data.ObjectInfoList;
    std::vector<int> objects(entries.size(), -1);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        for (std::size_t k = 0; k < state.objectItems.size(); ++k) {
            if (state.objectItems[k] == entries[e]->LWItemID) {
                objects[e] = static_cast<int>(k);
                break;
            }
        }
    }
    return objects;
}

// Empty when every member set of a sequence fits the file format.
std::string setLimitProblem(const KSH::Shape& shape) {
    // The counts come from the whole shape, not from what a sequence animates, since each set has
    // one slot for every node, object or IFL material. The first set over the limit is the one
    // reported; exactly the limit still fits.
    const struct {
        std::size_t count;
        const char* what;
    } sets[] = {{shape.nodes.size(), "nodes"},
                {shape.objects.size(), "objects"},
                {shape.iflMaterials.size(), "IFL materials"}};
    for (const auto& set : sets)
        if (set.count > KSH::kMaxIntegerSetMembers)
            return "the shape has " + std::to_string(set.count) + " " + set.what + ", more than the " +
                   std::to_string(KSH::kMaxIntegerSetMembers) + " a sequence can animate";
    return {};
}

template <typename T> void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Builds one sequence and appends it to the shape. It holds references to the state, the settings
// and the object map, so it must not outlive them; sequencePhase uses it as a temporary.
class SequenceBuilder {
public:
    SequenceBuilder(BuildState& state, const SequenceInfo& seq, const std::vector<int>& objectOfEntry)
        : m_State(state), m_Shape(state.shape), m_Seq(seq), m_ObjectOfEntry(objectOfEntry),
          m_Record(sequenceRecord(seq)) {}

    void build();

private:
    void addGround();
    void addTriggers();
    void addVisibility();
    void markIflMaterials();
    void addNodeKeys();

    BuildState& m_State;
    KSH::Shape& m_Shape;
    const SequenceInfo& m_Seq;
    const std::vector<int>& m_ObjectOfEntry;
    KSH::Sequence m_Record;
};

void SequenceBuilder::build() {
    // These starts must be read before addNodeKeys appends. If earlier sequences left 120
    // rotations in the shape, firstRotationKey is 120 and this sequence's first rotation lands at
    // index 120.
    m_Record.nameIndex = m_Shape.addName(m_Seq.Name);
    m_Record.firstTranslationKey = static_cast<std::int32_t>(m_Shape.nodeTranslations.size());
    m_Record.firstRotationKey = static_cast<std::int32_t>(m_Shape.nodeRotations.size());
    // The scale start counts in the one list this sequence will fill, uniform or aligned, matching
    // the choice sampleNodeKeys makes. Without animated scale the field keeps its default.
    if (scaleAnimated(m_Seq))
        m_Record.firstScaleKey = static_cast<std::int32_t>(
            uniformScale(m_Seq) ? m_Shape.nodeUniformScales.size() : m_Shape.nodeAlignedScales.size());
    addGround();
    addTriggers();
    addVisibility();
    markIflMaterials();
    addNodeKeys();
    // The record is moved out here, so build can run only once per builder.
    m_Shape.sequences.push_back(std::move(m_Record));
}

// One ground frame, in shape axes; the ground translation is not scaled.
void SequenceBuilder::addGround() {
    if (m_Seq.UseGroundTransform != 1)
        return;
    m_Record.firstGroundKey = static_cast<std::int32_t>(m_Shape.groundTranslations.size());
    m_Record.groundKeyCount = 1;
    const auto& g = m_Seq.GroundTranslation;
    // Host y is up and shape z is up, so the last two components trade places: (1, 2, 3) is stored
    // as (1, 3, 2). The identity rotation pushed next keeps both ground lists the same length for
    // this key.
    m_Shape.groundTranslations.push_back({g[0], g[2], g[1]});
    m_Shape.groundRotations.push_back(KSH::kIdentityQuaternion);
}

void SequenceBuilder::addTriggers() {
    // Set even when the sequence has no triggers; the record's triggerCount is then 0. The words
    // are appended in the order of the settings.
    m_Record.firstTrigger = static_cast<std::int32_t>(m_Shape.triggers.size());
    for (const TriggerInfo& trigger : m_Seq.Triggers)
        m_Shape.triggers.push_back(triggerWord(m_Seq, trigger));
}

// Members are the exported mesh objects whose visibility the sequence
// animates; each gets K object states, in object order.
void SequenceBuilder::addVisibility() {
    // The list may already hold states from the object phase and earlier sequences, so the start
    // is its current size.
    m_Record.firstObjectStateKey = static_cast<std::int32_t>(m_Shape.objectStates.size());
    m_Record.visibilityObjects.assign(m_Shape.objects.size(), false);
    const auto& entries = m_State.data.ObjectInfoList;
    const LWObjectInfo* objects = hostServices().objects;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const int object = m_ObjectOfEntry[e];
        const LWItemID item = entries[e]->LWItemID;
        // Entries without a shape object are skipped before the index is used, as -1 would be out
        // of range below.
        if (object < 0 || (objectFlags(m_Seq, item) & kObjectVisibility) == 0)
            continue;
        m_Record.visibilityObjects[static_cast<std::size_t>(object)] = true;
        for (int j = 0; j < m_Record.keyframeCount; ++j) {
            // Visibility is the complement of dissolve: a dissolve of 0.25 gives 0.75. Without the
            // host's object service each key is fully visible.
            const double dissolve = objects ? objects->dissolve(item, sceneTime(m_Seq.StartFrame + j)) : 0.0;
            m_Shape.objectStates.push_back(KSH::ObjectState{static_cast<float>(1.0 - dissolve), 0, 0});
        }
    }
}

void SequenceBuilder::markIflMaterials() {
    m_Record.animatedIflMaterials.assign(m_Shape.iflMaterials.size(), false);
    // Material i pairs with surface i, so the two lists must stay in the same order. Materials
    // past the end of iflSurfaces stay unmarked, as does a surface without attributes.
    for (std::size_t i = 0; i < m_Shape.iflMaterials.size() && i < m_State.iflSurfaces.size(); ++i) {
        const CLWESData* attributes = attributesOfSurface(m_State.iflSurfaces[i]);
        m_Record.animatedIflMaterials[i] =
            attributes != nullptr && hasIflMaterial(m_Seq, attributes->MaterialKey);
    }
}

void SequenceBuilder::addNodeKeys() {
    // Keys are sampled into lists of their own, then appended whole, so each track's block begins
    // at the start index that build recorded.
    NodeKeys keys = sampleNodeKeys(m_State.data, m_Seq, true);
    m_Record.translationNodes = std::move(keys.translationNodes);
    m_Record.rotationNodes = std::move(keys.rotationNodes);
    m_Record.scaleNodes = std::move(keys.scaleNodes);
    append(m_Shape.nodeTranslations, keys.translations);
    append(m_Shape.nodeRotations, keys.rotations);
    append(m_Shape.nodeUniformScales, keys.uniformScales);
    append(m_Shape.nodeAlignedScales, keys.alignedScales);
}

} // namespace

// Runs while the node list is still held, after the subshape and the final
// bounds; the IK pass leaves the host at the preview's end frame.
void sequencePhase(BuildState& state) {
    if (state.data.ExportSequences != 1) {
        stepProgress(1, "Animation Sequences not exported");
        return;
    }
    stepProgress(1, "Building animation sequences");
    stepProgress(0, "Building each frame for IK");
    // Must come before any sampling, because sampledRotation reads the channels keyed during this
    // pass. One pass over the preview serves all the sequences.
    runIKPass();

    const std::vector<int> objectOfEntry = shapeObjectOfEntries(state);
    for (const auto& seq : state.data.SequenceList) {
        // Checked inside the loop, so a shape over the limit is refused only if it has a sequence
        // to export. Nothing of the refused sequence has been added at this point.
        if (std::string problem = setLimitProblem(state.shape); !problem.empty()) {
            state.refusedLine1 = "The sequence " + seq->Name + " cannot be written to a KSH file.";
            state.refusedLine2 = problem;
            return;
        }
        SequenceBuilder(state, *seq, objectOfEntry).build();
    }
}
