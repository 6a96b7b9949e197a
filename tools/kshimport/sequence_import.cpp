/*
 * Lays sequences out on the time line and turns their stored keys into item keys and exporter
 * settings. importAll hands each sequence that fits a start frame; shapeSequence or fileSequence
 * then builds the settings with startSequence, adds the keys with addNodeKeys, and finishes with
 * triggers and ground movement. Both routes share these steps and differ in where the key lists,
 * node names and axes come from. Keys are appended to the caller's items, and whatever cannot be
 * carried over leaves a line in the shared notes.
 */
#include "sequence_import.h"

#include "host_rotation.h"
#include "plan_support.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

namespace kshimport {
namespace {

constexpr std::uint32_t kUniformScale = 0x01, kAlignedScale = 0x02, kBlend = 0x08, kCyclic = 0x10;
// Triggers: the number in the low bits, "on" and "invert on reverse" above.
constexpr std::uint32_t kTriggerOn = 0x80000000, kTriggerInvert = 0x40000000;
constexpr std::int32_t kNodePosition = 1, kNodeRotation = 2, kNodeScale = 4, kObjectVisibility = 1;

constexpr std::int32_t kSceneFps = 30;
// The last frame the time line may reach: an hour at the scene's rate.
constexpr std::int32_t kLastFrame = 3600 * kSceneFps;

// The binary search relies on the set's members being in ascending order.
bool member(const kshinfo::MemberSet& set, std::int32_t i) {
    return std::binary_search(set.members.begin(), set.members.end(), i);
}

} // namespace

// The importer keeps references to all its arguments, so they must outlive it, and the item list
// must already hold the entries that the node and object indices point to.
SequenceImporter::SequenceImporter(const kshinfo::ShapeFileInfo& shape, const std::vector<std::string>& names,
                                   const std::vector<std::int32_t>& nodeItems,
                                   const std::vector<std::int32_t>& objectItems, std::vector<Item>& items,
                                   std::vector<std::string>& notes)
    : m_Shape(shape), m_Names(names), m_NodeItems(nodeItems), m_ObjectItems(objectItems), m_Items(items),
      m_Notes(notes) {}

std::int32_t SequenceImporter::importAll(const std::vector<SequenceSource>& files,
                                         std::vector<SavedSequence>& out) {
    // A sequence of 10 keyframes starting at frame 1 has keys on frames 1 to 10 and end frame 11,
    // so the next one starts at 12. The end frame carries no key of its own, and the neighbours
    // never share a frame.
    std::int32_t frame = 1;
    for (const kshinfo::Sequence& sequence : m_Shape.sequences) {
        // A sequence that is left out does not move the frame on, so the next one takes its place
        // without a gap.
        if (fitsTimeLine(sequence, frame)) {
            out.push_back(shapeSequence(sequence, frame));
            frame = out.back().endFrame + 1;
        }
    }
    for (const SequenceSource& source : files) {
        for (const kshinfo::Sequence& sequence : source.info.sequences) {
            if (fitsTimeLine(sequence, frame)) {
                out.push_back(fileSequence(source, sequence, frame));
                frame = out.back().endFrame + 1;
            }
        }
    }
    return frame;
}

// The exporter steps the host through every frame of the scene before it
// samples, so a keyframe count no animation has would make the export of
// the imported scene run for ever.
bool SequenceImporter::fitsTimeLine(const kshinfo::Sequence& sequence, std::int32_t start) {
    // The sum is taken in 64 bits, so a huge keyframe count cannot overflow and slip under the
    // limit.
    if (std::int64_t{start} + sequence.keyframeCount <= kLastFrame)
        return true;
    m_Notes.push_back(
        "sequence " + cleanName(sequence.name, m_Notes) + ": its " + std::to_string(sequence.keyframeCount) +
        " keyframes would run the time line past frame " + std::to_string(kLastFrame) + "; it is left out");
    return false;
}

SavedSequence SequenceImporter::startSequence(const kshinfo::Sequence& sequence, const std::string& name,
                                              std::int32_t start) {
    SavedSequence saved;
    saved.name = name;
    saved.startFrame = start;
    saved.endFrame = start + sequence.keyframeCount;
    // The rate follows from the stored duration: 30 keyframes over a duration of 2 give 15. A zero
    // duration gives infinity or NaN, which the finite check turns into the scene's rate; so does
    // a result below 1 or above kLastFrame, which also keeps the rounded value within the
    // integer's range.
    const double fps = sequence.keyframeCount / static_cast<double>(sequence.duration);
    saved.fps = std::isfinite(fps) && fps >= 1 && fps <= kLastFrame
                    ? static_cast<std::int32_t>(std::lround(fps))
                    : kSceneFps;
    saved.priority = sequence.priority;
    saved.cyclic = (sequence.flags & kCyclic) != 0;
    saved.blend = (sequence.flags & kBlend) != 0;
    saved.blendReferenceFrame = 0; // the rest frame, so the keys are added to the rest values
    // Type 1 also covers sequences that have no scale flag at all.
    saved.scaleType = (sequence.flags & kUniformScale) ? 0 : 1;
    return saved;
}

void SequenceImporter::addTriggers(SavedSequence& saved, const kshinfo::Sequence& sequence,
                                   const std::vector<kshinfo::Trigger>& triggers) const {
    for (std::int32_t t = 0; t < sequence.triggerCount; ++t) {
        const kshinfo::Trigger& trigger = triggers[static_cast<std::size_t>(sequence.firstTrigger + t)];
        SavedTrigger s;
        // Clearing the two top bits leaves the number: a state of 0x80000003 is trigger 3,
        // switched on and not inverted on reverse.
        s.number = static_cast<std::int32_t>(trigger.state & ~(kTriggerOn | kTriggerInvert));
        s.state = (trigger.state & kTriggerOn) != 0;
        s.invertOnReverse = (trigger.state & kTriggerInvert) != 0;
        // Positions are fractions of the sequence. A non-finite one counts as 0, since clamp would
        // pass NaN through to the rounding. Position 0.5 of 10 keyframes starting at frame 12
        // lands on frame 17, and position 1 on the end frame.
        const float position =
            std::isfinite(trigger.position) ? std::clamp(trigger.position, 0.0f, 1.0f) : 0.0f;
        s.frame =
            saved.startFrame + static_cast<std::int32_t>(std::lround(position * sequence.keyframeCount));
        saved.triggers.push_back(s);
    }
}

// Sequence files store the ground translation in the host's axes, shapes in
// their own.
void SequenceImporter::addGround(SavedSequence& saved, const kshinfo::Sequence& sequence,
                                 const std::vector<kshinfo::Point>& ground, bool hostAxes) {
    if (sequence.groundKeyCount <= 0)
        return;
    // Only the first ground key is read. The shape's y and z trade places, the same swap hostPoint
    // makes, while a sequence file's values are taken as they are.
    const kshinfo::Point& g = ground[static_cast<std::size_t>(sequence.firstGroundKey)];
    saved.useGroundTransform = 1;
    saved.groundTranslation =
        hostAxes ? std::array<float, 3>{g.x, g.y, g.z} : std::array<float, 3>{g.x, g.z, g.y};
    if (sequence.groundKeyCount > 1)
        m_Notes.push_back("sequence " + saved.name + ": only the first of its " +
                          std::to_string(sequence.groundKeyCount) + " ground keys is carried");
}

void SequenceImporter::addNodeKeys(SavedSequence& saved, const kshinfo::Sequence& sequence,
                                   const KeyLists& keys, const std::vector<std::int32_t>& itemOf,
                                   const std::vector<std::string>& nodeNames) {
    const std::int32_t k = sequence.keyframeCount;
    std::map<std::int32_t, std::int32_t> flags; // item → flags
    // The map sorts by item, so this list remembers the order in which items were first seen.
    // Nodes that share an item end up as one entry with their flags combined.
    std::vector<std::int32_t> order;
    const auto flag = [&](std::int32_t item, std::int32_t bit) {
        if (!flags.count(item))
            order.push_back(item);
        flags[item] |= bit;
    };
    // Scale keys exist only when the sequence says they do; a node's
    // scale is 1 at rest, the reference of a blend sequence.
    const bool uniform = sequence.flags & kUniformScale,
               aligned = !uniform && (sequence.flags & kAlignedScale);
    // Keys are stored as one run of k per animated node, in node order, and these count the runs
    // passed so far for rotation, translation and scale. With k = 10, a first rotation key of 40
    // and nodes 2 and 5 rotating, node 5 reads keys 50 to 59.
    std::int32_t r = 0, t = 0, g = 0;
    for (std::size_t n = 0; n < itemOf.size(); ++n) {
        const bool rotates = member(sequence.sets[kshinfo::RotationNodes], static_cast<std::int32_t>(n));
        const bool moves = member(sequence.sets[kshinfo::TranslationNodes], static_cast<std::int32_t>(n));
        const bool scales =
            (uniform || aligned) && member(sequence.sets[kshinfo::ScaleNodes], static_cast<std::int32_t>(n));
        if (!rotates && !moves && !scales)
            continue;
        const std::int32_t item = itemOf[n];
        if (item < 0) {
            m_Notes.push_back("sequence " + saved.name + ": node " + nodeNames[n] +
                              " has no item in the scene; its keys are left out");
            // A node without an item still owns its runs in the key lists. Without these steps
            // every later node would read the keys of the one before it.
            r += rotates;
            t += moves;
            g += scales;
            continue;
        }
        Item& target = m_Items[static_cast<std::size_t>(item)];
        if (rotates) {
            flag(item, kNodeRotation);
            for (std::int32_t j = 0; j < k; ++j) {
                const auto at = static_cast<std::size_t>(sequence.firstRotationKey + r * k + j);
                // The stored quaternion becomes three angles, which go to channels 3 to 5. For a
                // blend sequence the keys are offsets, so the rest angle is added: rest 0.5 and
                // key 0.1 give 0.6.
                const std::array<double, 3> hpb = headingPitchBank(fromStored(keys.rotations[at]));
                for (std::size_t c = 0; c < 3; ++c)
                    target.motion[3 + c].push_back(
                        {saved.startFrame + j, hpb[c] + (saved.blend ? target.restRotation[c] : 0.0)});
            }
            ++r;
        }
        if (moves) {
            flag(item, kNodePosition);
            for (std::int32_t j = 0; j < k; ++j) {
                const auto at = static_cast<std::size_t>(sequence.firstTranslationKey + t * k + j);
                // The rest position is already in the host's axes, so the key must be swapped
                // before the two are added.
                const std::array<double, 3> p = hostPoint(keys.translations[at]);
                for (std::size_t c = 0; c < 3; ++c)
                    target.motion[c].push_back(
                        {saved.startFrame + j, p[c] + (saved.blend ? target.restPosition[c] : 0.0)});
            }
            ++t;
        }
        if (scales) {
            flag(item, kNodeScale);
            for (std::int32_t j = 0; j < k; ++j) {
                const auto at = static_cast<std::size_t>(sequence.firstScaleKey + g * k + j);
                // A uniform scale is one number repeated on the three axes. An aligned scale has
                // one per axis and needs the same swap as a position, or the y and z scales would
                // change places.
                const std::array<double, 3> s =
                    uniform ? std::array<double, 3>{keys.uniformScales[at], keys.uniformScales[at],
                                                    keys.uniformScales[at]}
                            : hostPoint(keys.alignedScales[at]);
                // The rest scale is 1 for any item, so a blend offset of 0.25 becomes 1.25.
                for (std::size_t c = 0; c < 3; ++c)
                    target.motion[6 + c].push_back({saved.startFrame + j, s[c] + (saved.blend ? 1.0 : 0.0)});
            }
            ++g;
        }
    }
    for (std::int32_t item : order)
        saved.nodes.push_back({item, flags[item]});
}

SavedSequence SequenceImporter::shapeSequence(const kshinfo::Sequence& sequence, std::int32_t start) {
    // The name is used without cleaning because these names are already as the scene holds them.
    SavedSequence saved =
        startSequence(sequence, m_Names[static_cast<std::size_t>(sequence.nameIndex)], start);
    std::vector<std::string> nodeNames;
    for (const kshinfo::Node& node : m_Shape.nodes)
        nodeNames.push_back(m_Names[static_cast<std::size_t>(node.nameIndex)]);
    addNodeKeys(
        saved, sequence,
        {m_Shape.nodeRotations, m_Shape.nodeTranslations, m_Shape.uniformScales, m_Shape.alignedScales},
        m_NodeItems, nodeNames);
    // Visibility: one dissolve key per keyframe.
    std::int32_t v = 0;
    // Object states are stored like node keys, one run per member of the set, so v also moves on
    // for an object that has no item.
    for (std::size_t o = 0; o < m_ObjectItems.size(); ++o) {
        if (!member(sequence.sets[kshinfo::VisibilityObjects], static_cast<std::int32_t>(o)))
            continue;
        if (const std::int32_t item = m_ObjectItems[o]; item >= 0) {
            saved.objects.push_back({item, kObjectVisibility});
            for (std::int32_t j = 0; j < sequence.keyframeCount; ++j) {
                const auto at =
                    static_cast<std::size_t>(sequence.firstObjectStateKey + v * sequence.keyframeCount + j);
                // Dissolve is the opposite of visibility: 0.75 visible is written as 0.25
                // dissolved.
                m_Items[static_cast<std::size_t>(item)].dissolve.push_back(
                    {start + j, 1.0 - m_Shape.objectStates[at].visibility});
            }
        }
        ++v;
    }
    // The set holds indices into the shape's IFL list, not materials. Each is followed to its
    // material, whose key must come from materialAttributesKey to match the one the imported
    // attributes carry.
    for (std::int32_t ifl : sequence.sets[kshinfo::AnimatedIflMaterials].members)
        saved.iflMaterials.push_back(
            materialAttributesKey(m_Shape.iflMaterials[static_cast<std::size_t>(ifl)].materialIndex));
    for (kshinfo::SetKind set :
         {kshinfo::FrameObjects, kshinfo::MaterialFrameObjects, kshinfo::AnimatedDecals})
        if (!sequence.sets[set].members.empty())
            m_Notes.push_back("sequence " + saved.name + ": its " + kshinfo::kSetNames[set] +
                              " are not carried");
    addTriggers(saved, sequence, m_Shape.triggers);
    addGround(saved, sequence, m_Shape.groundTranslations, false);
    return saved;
}

// A sequence file names its nodes; they animate the shape's nodes of the
// same names (the shape's name table ignores letter case).
SavedSequence SequenceImporter::fileSequence(const SequenceSource& source, const kshinfo::Sequence& sequence,
                                             std::int32_t start) {
    SavedSequence saved = startSequence(sequence, cleanName(sequence.name, m_Notes), start);
    // When several nodes have the same name apart from case, emplace keeps the first, so the
    // file's keys go to the node with the lowest index.
    std::unordered_map<std::string, std::int32_t> itemOfName;
    for (std::size_t n = 0; n < m_Shape.nodes.size(); ++n)
        itemOfName.emplace(lower(m_Names[static_cast<std::size_t>(m_Shape.nodes[n].nameIndex)]),
                           m_NodeItems[n]);
    std::vector<std::int32_t> itemOf;
    std::vector<std::string> nodeNames;
    // The sequence's sets count the file's own nodes, so the item list is built in the file's node
    // order. A name the shape lacks gets -1, which makes addNodeKeys note it and skip its keys;
    // the file name in front tells the reader of the note where the node came from.
    for (const std::string& name : source.info.nodeNames) {
        const auto found = itemOfName.find(lower(name));
        itemOf.push_back(found == itemOfName.end() ? -1 : found->second);
        nodeNames.push_back(source.file + " " + cleanName(name, m_Notes));
    }
    addNodeKeys(saved, sequence,
                {source.info.rotations, source.info.translations, source.info.uniformScales,
                 source.info.alignedScales},
                itemOf, nodeNames);
    addTriggers(saved, sequence, source.info.triggers);
    // The last argument marks the values as already in the host's axes, where shapeSequence passes
    // false to have them swapped.
    addGround(saved, sequence, source.info.groundTranslations, true);
    return saved;
}

} // namespace kshimport
