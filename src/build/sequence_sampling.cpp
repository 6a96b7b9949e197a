/*
 * Samples the host's scene into the keys of a sequence and derives the values its record and
 * trigger words hold. sampleNodeKeys first settles which nodes each track animates, then has a
 * NodeSampler per node append that node's keys, track by track. Every sample time goes through
 * sceneTime, while a record's duration uses the sequence's own FPS. Rotations depend on runIKPass
 * having stepped the host beforehand; positions and scales come straight from the item parameters.
 */
#include "build/sequence_sampling.h"

#include "build/rotation_sampling.h"
#include "host/progress.h"
#include "host/services.h"

#include <cstdio>

namespace {

// A vector in host axes. Its zero default doubles as the reference of a sequence that is not
// blended, so subtracting it changes nothing.
struct HostVector {
    double x = 0.0, y = 0.0, z = 0.0;
};

// Gives zeros when the host has no item service, for scaling as well.
HostVector itemParam(LWItemID item, LWItemParam param, LWTime t) {
    LWDVector v = {0.0, 0.0, 0.0};
    if (const LWItemInfo* items = hostServices().items)
        items->param(item, param, t, v);
    return {v[0], v[1], v[2]};
}

HostVector minus(const HostVector& a, const HostVector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

SampledRotation minus(const SampledRotation& a, const SampledRotation& b) {
    return {a.heading - b.heading, a.pitch - b.pitch, a.bank - b.bank};
}

// The host's y axis points up, the shape's z axis.
KSH::Point shapeAxes(const HostVector& v, float s) {
    // With s = 0.5, host (1, 2, 3) becomes (0.5, 1.5, 1).
    return {static_cast<float>(v.x) * s, static_cast<float>(v.z) * s, static_cast<float>(v.y) * s};
}

// One node's tracks over the keys of a sequence.
class NodeSampler {
public:
    NodeSampler(const SequenceInfo& seq, LWItemID item, float scaleFactor)
        : m_Seq(seq), m_Item(item), m_Scale(scaleFactor), m_Blend(seq.Blend == 1),
          m_Reference(sceneTime(seq.BlendReferenceFrame)) {}

    void translations(std::vector<KSH::Point>& out) const {
        const HostVector reference = m_Blend ? itemParam(m_Item, LWIP_POSITION, m_Reference) : HostVector{};
        for (int j = 0; j < keyCount(m_Seq); ++j)
            out.push_back(shapeAxes(minus(itemParam(m_Item, LWIP_POSITION, time(j)), reference), m_Scale));
    }

    void rotations(std::vector<KSH::Quaternion>& out) const {
        const SampledRotation reference = m_Blend ? sampledRotation(m_Item, m_Reference) : SampledRotation{};
        for (int j = 0; j < keyCount(m_Seq); ++j) {
            const SampledRotation r = minus(sampledRotation(m_Item, time(j)), reference);
            // The host turns pitch about x, bank about z and heading about y, so this order
            // follows the same y and z exchange as shapeAxes.
            out.push_back(KSH::fromEuler(r.pitch, r.bank, r.heading));
        }
    }

    void uniformScales(std::vector<float>& out) const {
        const HostVector reference = m_Blend ? itemParam(m_Item, LWIP_SCALING, m_Reference) : HostVector{};
        for (int j = 0; j < keyCount(m_Seq); ++j) {
            const HostVector g = minus(itemParam(m_Item, LWIP_SCALING, time(j)), reference);
            // Only the x scaling is read; y and z have no effect on a uniform track. In a blend
            // sequence a scaling of 1.5 against a reference of 1 leaves 0.5, before ScaleFactor.
            out.push_back(static_cast<float>(g.x) * m_Scale);
        }
    }

    void alignedScales(std::vector<KSH::Point>& out) const {
        const HostVector reference = m_Blend ? itemParam(m_Item, LWIP_SCALING, m_Reference) : HostVector{};
        for (int j = 0; j < keyCount(m_Seq); ++j)
            out.push_back(shapeAxes(minus(itemParam(m_Item, LWIP_SCALING, time(j)), reference), m_Scale));
    }

private:
    // Key 0 falls on StartFrame. With StartFrame 10, key 5 is frame 15, which is 0.5 seconds at 30
    // scene frames per second.
    LWTime time(int key) const { return sceneTime(m_Seq.StartFrame + key); }

    const SequenceInfo& m_Seq;
    LWItemID m_Item;
    float m_Scale;
    bool m_Blend;
    LWTime m_Reference;
};

} // namespace

int keyCount(const SequenceInfo& seq) {
    // The subtraction is done in 64 bits so that distant frames cannot overflow it. An EndFrame
    // before StartFrame gives a negative count, and the sampling loops then produce no keys.
    return static_cast<int>(static_cast<std::int64_t>(seq.EndFrame) - seq.StartFrame);
}

bool scaleAnimated(const SequenceInfo& seq) {
    return anyNodeHasFlags(seq, kNodeScale);
}

bool uniformScale(const SequenceInfo& seq) {
    return seq.ScaleType == 0;
}

LWTime sceneTime(std::int32_t frame) {
    const LWSceneInfo* scene = hostServices().scene;
    const double fps = scene ? scene->framesPerSecond() : 0.0;
    // A host without a frame rate has no timeline; everything is at time 0.
    return fps > 0.0 ? frame / fps : 0.0;
}

KSH::Sequence sequenceRecord(const SequenceInfo& seq) {
    KSH::Sequence record;
    const int keys = keyCount(seq);
    if (scaleAnimated(seq))
        record.flags |= uniformScale(seq) ? kSequenceUniformScale : kSequenceAlignedScale;
    if (seq.Blend == 1)
        record.flags |= kSequenceBlend;
    if (seq.Cyclic == 1)
        record.flags |= kSequenceCyclic;
    if (!seq.Triggers.empty())
        record.flags |= kSequenceTriggers;
    record.keyframeCount = keys;
    // Playback length follows the sequence's FPS, not the scene's: 30 keys at 15 FPS last 2
    // seconds, even if the scene runs at 30. FPS must not be 0; exportSequenceFile checks that
    // before it gets here.
    record.duration = static_cast<float>(keys) / static_cast<float>(seq.FPS);
    record.priority = seq.Priority;
    record.triggerCount = static_cast<std::int32_t>(seq.Triggers.size());
    return record;
}

KSH::Trigger triggerWord(const SequenceInfo& seq, const TriggerInfo& trigger) {
    KSH::Trigger word;
    // The number shares the word with the two flag bits, so it has to stay below 0x40000000.
    // Trigger 3, on and inverted on reverse, becomes 0xC0000003.
    word.state = static_cast<std::uint32_t>(trigger.TriggerNumber);
    if (trigger.State == 1)
        word.state += kTriggerOn;
    if (trigger.InvertOnReverse == 1)
        word.state += kTriggerInvertOnReverse;
    // In a sequence from frame 10 to 30, a trigger at frame 15 sits at 5 / 20 = 0.25. The key
    // count must not be 0.
    word.position = static_cast<float>(static_cast<std::int64_t>(trigger.Frame) - seq.StartFrame) /
                    static_cast<float>(keyCount(seq));
    return word;
}

void runIKPass() {
    const HostServices& host = hostServices();
    if (host.interfaceInfo == nullptr || host.command == nullptr)
        return;
    // Counted wider than a frame, so that a range ending at the largest frame ends.
    const long long last = host.interfaceInfo->previewEnd();
    for (long long frame = host.interfaceInfo->previewStart(); frame <= last; ++frame) {
        // Large enough for the command word, a space, the longest 64-bit number with its sign, and
        // the terminator.
        char command[32];
        std::snprintf(command, sizeof command, "GoToFrame %lld", frame);
        host.command(command);
    }
}

NodeKeys sampleNodeKeys(const CLWData& data, const SequenceInfo& seq, bool showNodeLines) {
    NodeKeys keys;
    const std::size_t nodes = data.NodeList.size();
    const bool scaled = scaleAnimated(seq);
    keys.translationNodes.assign(nodes, false);
    keys.rotationNodes.assign(nodes, false);
    // Otherwise scaleNodes stays empty, so it may be indexed only when scaled is true.
    if (scaled)
        keys.scaleNodes.assign(nodes, false);
    for (std::size_t i = 0; i < nodes; ++i) {
        const LWItemID item = data.NodeList[i].ItemID;
        if (!hasNode(seq, item))
            continue;
        // Counts each node the sequence names, even one with none of its track bits set.
        ++keys.animatedNodes;
        const std::int32_t flags = nodeFlags(seq, item);
        keys.translationNodes[i] = (flags & kNodePosition) != 0;
        keys.rotationNodes[i] = (flags & kNodeRotation) != 0;
        if (scaled)
            keys.scaleNodes[i] = (flags & kNodeScale) != 0;
    }

    const float s = data.ScaleFactor;
    // Each track has its own loop over the nodes, which keeps a member's keys together and the
    // members in node order. If nodes 2 and 5 move over 10 keys, translations 0 to 9 belong to
    // node 2 and 10 to 19 to node 5.
    for (std::size_t i = 0; i < nodes; ++i)
        if (keys.translationNodes[i])
            NodeSampler(seq, data.NodeList[i].ItemID, s).translations(keys.translations);
    for (std::size_t i = 0; i < nodes; ++i) {
        if (!keys.rotationNodes[i])
            continue;
        if (showNodeLines) {
            char text[300];
            // A long node name is cut to fit the buffer; this affects the monitor line only.
            std::snprintf(text, sizeof text, "-- Exporting node %i %s", static_cast<int>(i),
                          data.NodeList[i].Name.c_str());
            stepProgress(0, text);
        }
        NodeSampler(seq, data.NodeList[i].ItemID, s).rotations(keys.rotations);
    }
    for (std::size_t i = 0; scaled && i < nodes; ++i) {
        if (!keys.scaleNodes[i])
            continue;
        NodeSampler sampler(seq, data.NodeList[i].ItemID, s);
        // One sequence fills just one of the two scale lists, the one its flags and firstScaleKey
        // refer to.
        if (uniformScale(seq))
            sampler.uniformScales(keys.uniformScales);
        else
            sampler.alignedScales(keys.alignedScales);
    }
    return keys;
}
