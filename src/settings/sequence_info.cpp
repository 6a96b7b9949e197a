/*
 * Edits and queries the sequences of a save set: their numbers, node and object flags, triggers
 * and IFL materials. Node and object functions share one group of helpers that work on an ID list
 * and a flag list, where the same index means the same item. Number setters rewrite the matching
 * text in the same call. Missing items and bad indices are not errors: they yield false, null,
 * zero, -1 or no change, depending on the function.
 */
#include "settings/sequence_info.h"

#include "settings/text.h"

#include <algorithm>
#include <utility>

namespace {

// Nodes and objects of a sequence are two parallel lists each: item IDs and
// their flags. These helpers keep the pair in step.
int entryOf(const std::vector<LWItemID>& ids, LWItemID item) {
    auto found = std::find(ids.begin(), ids.end(), item);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

// An absent item reads as 0, just like one stored with no bits; hasNode() or hasObject() tells the
// two apart.
std::int32_t flagsOf(const std::vector<LWItemID>& ids, const std::vector<std::int32_t>& flags,
                     LWItemID item) {
    int i = entryOf(ids, item);
    return i < 0 ? 0 : flags[i];
}

// Overwrites existing entries only. A value of 0 is stored and the entry stays, whereas
// clearBits() drops an entry that reaches 0.
bool replaceFlags(const std::vector<LWItemID>& ids, std::vector<std::int32_t>& flags, LWItemID item,
                  std::int32_t value) {
    int i = entryOf(ids, item);
    if (i < 0)
        return false;
    flags[i] = value;
    return true;
}

bool addEntry(std::vector<LWItemID>& ids, std::vector<std::int32_t>& flags, LWItemID item,
              std::int32_t value) {
    // Refusing a second entry matters because lookups stop at the first match, so a duplicate's
    // flags would never be read. The flags already stored are left alone.
    if (entryOf(ids, item) >= 0)
        return false;
    ids.push_back(item);
    flags.push_back(value);
    return true;
}

void removeEntry(std::vector<LWItemID>& ids, std::vector<std::int32_t>& flags, LWItemID item) {
    int i = entryOf(ids, item);
    if (i < 0)
        return;
    // Both lists lose the same index; erasing from one only would give every later item its
    // neighbour's flags.
    ids.erase(ids.begin() + i);
    flags.erase(flags.begin() + i);
}

// Adds the item if it is absent, otherwise merges the bits with those already there: flags 1 with
// bits 4 become 5.
void setBits(std::vector<LWItemID>& ids, std::vector<std::int32_t>& flags, LWItemID item, std::int32_t bits) {
    int i = entryOf(ids, item);
    if (i < 0)
        addEntry(ids, flags, item, bits);
    else
        flags[i] |= bits;
}

bool clearBits(std::vector<LWItemID>& ids, std::vector<std::int32_t>& flags, LWItemID item,
               std::int32_t bits) {
    // The result tells whether the item was listed, not whether a bit changed.
    int i = entryOf(ids, item);
    if (i < 0)
        return false;
    flags[i] &= ~bits;
    // An entry without bits is removed. Clearing 1 from flags 5 leaves 4 and keeps the item;
    // clearing 4 as well leaves 0 and drops it.
    if (flags[i] == 0) {
        ids.erase(ids.begin() + i);
        flags.erase(flags.begin() + i);
    }
    return true;
}

bool validIndex(std::size_t size, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < size;
}

// Shared by adding and editing, so the number and frame texts are renewed together with their
// values.
void fillTrigger(TriggerInfo& trigger, std::int32_t number, std::int32_t frame, std::int32_t state,
                 std::int32_t invertOnReverse) {
    trigger.TriggerNumber = number;
    trigger.TriggerNumberText = decimalText(number);
    trigger.Frame = frame;
    trigger.FrameText = decimalText(frame);
    trigger.State = state;
    trigger.InvertOnReverse = invertOnReverse;
}

} // namespace

// The frame is stored as given, with no check against the end frame; a start beyond the end makes
// the sequence cover no frame.
void setStartFrame(SequenceInfo& seq, std::int32_t frame) {
    seq.StartFrame = frame;
    seq.StartFrameText = decimalText(frame);
}

void setEndFrame(SequenceInfo& seq, std::int32_t frame) {
    seq.EndFrame = frame;
    seq.EndFrameText = decimalText(frame);
}

void setFPS(SequenceInfo& seq, std::int32_t fps) {
    seq.FPS = fps;
    seq.FPSText = decimalText(fps);
}

void setPriority(SequenceInfo& seq, std::int32_t priority) {
    seq.Priority = priority;
    seq.PriorityText = decimalText(priority);
}

void setLegacyValue(SequenceInfo& seq, std::int32_t value) {
    seq.LegacyValue = value;
    seq.LegacyValueText = decimalText(value);
}

const char* nodeFlagText(std::int32_t flags) {
    static const char* const texts[] = {" ", "P", "R", "P,R", "S", "P,S", "R,S", "P,R,S"};
    // The mask keeps the index within 0 to 7, the size of the table. Flags 5, position and scale,
    // pick "P,S"; higher bits are ignored.
    return texts[flags & (kNodePosition | kNodeRotation | kNodeScale)];
}

int sequenceCount(const SequenceInfoList& list) {
    return static_cast<int>(list.size());
}

// The returned index holds only until a sequence is deleted or moved.
int newSequence(SequenceInfoList& list) {
    list.push_back(std::make_unique<SequenceInfo>());
    return static_cast<int>(list.size()) - 1;
}

// Frees the record, so pointers to it from sequenceAt() become invalid, and later sequences move
// down one index.
void deleteSequence(SequenceInfoList& list, int i) {
    if (validIndex(list.size(), i))
        list.erase(list.begin() + i);
}

void moveSequenceUp(SequenceInfoList& list, int i) {
    // Only the owning pointers trade places, so each record keeps its address. The first sequence
    // stays where it is.
    if (i > 0 && validIndex(list.size(), i))
        std::swap(list[i], list[i - 1]);
}

void moveSequenceDown(SequenceInfoList& list, int i) {
    // Both tests are needed: for i = -1 the first one looks at index 0 and passes on a non-empty
    // list.
    if (validIndex(list.size(), i + 1) && i >= 0)
        std::swap(list[i], list[i + 1]);
}

SequenceInfo* sequenceAt(const SequenceInfoList& list, int i) {
    return validIndex(list.size(), i) ? list[i].get() : nullptr;
}

// Both end frames count as covered, and the first match in list order wins. With ranges 0-10 and
// 10-20, frame 10 belongs to whichever is listed first, so moving sequences can change the answer.
const SequenceInfo* sequenceCoveringFrame(const SequenceInfoList& list, std::int32_t frame) {
    for (const auto& seq : list)
        if (seq->StartFrame <= frame && frame <= seq->EndFrame)
            return seq.get();
    return nullptr;
}

SequenceLabel sequenceLabelAtFrame(const SequenceInfoList& list, std::int32_t frame) {
    if (const SequenceInfo* seq = sequenceCoveringFrame(list, frame))
        return {seq->Name, seq->StartFrameText, seq->EndFrameText};
    return {"No Sequence", "-", "-"};
}

bool hasNode(const SequenceInfo& seq, LWItemID item) {
    return entryOf(seq.NodeIDs, item) >= 0;
}
std::int32_t nodeFlags(const SequenceInfo& seq, LWItemID item) {
    return flagsOf(seq.NodeIDs, seq.NodeFlags, item);
}
bool setNodeFlags(SequenceInfo& seq, LWItemID item, std::int32_t flags) {
    return replaceFlags(seq.NodeIDs, seq.NodeFlags, item, flags);
}
int nodeCount(const SequenceInfo& seq) {
    return static_cast<int>(seq.NodeIDs.size());
}
bool addNode(SequenceInfo& seq, LWItemID item, std::int32_t flags) {
    return addEntry(seq.NodeIDs, seq.NodeFlags, item, flags);
}
void removeNode(SequenceInfo& seq, LWItemID item) {
    removeEntry(seq.NodeIDs, seq.NodeFlags, item);
}
void setNodeBits(SequenceInfo& seq, LWItemID item, std::int32_t bits) {
    setBits(seq.NodeIDs, seq.NodeFlags, item, bits);
}
bool clearNodeBits(SequenceInfo& seq, LWItemID item, std::int32_t bits) {
    return clearBits(seq.NodeIDs, seq.NodeFlags, item, bits);
}
bool anyNodeHasFlags(const SequenceInfo& seq, std::int32_t bits) {
    // One node must carry all the requested bits. For bits 3, two nodes with flags 1 and 2 don't
    // match, but a single node with 3 does. Bits 0 match as soon as there is a node.
    return std::any_of(seq.NodeFlags.begin(), seq.NodeFlags.end(),
                       [bits](std::int32_t flags) { return (flags & bits) == bits; });
}

bool hasObject(const SequenceInfo& seq, LWItemID item) {
    return entryOf(seq.ObjectIDs, item) >= 0;
}
std::int32_t objectFlags(const SequenceInfo& seq, LWItemID item) {
    return flagsOf(seq.ObjectIDs, seq.ObjectFlags, item);
}
bool setObjectFlags(SequenceInfo& seq, LWItemID item, std::int32_t flags) {
    return replaceFlags(seq.ObjectIDs, seq.ObjectFlags, item, flags);
}
int objectCount(const SequenceInfo& seq) {
    return static_cast<int>(seq.ObjectIDs.size());
}
bool addObject(SequenceInfo& seq, LWItemID item, std::int32_t flags) {
    return addEntry(seq.ObjectIDs, seq.ObjectFlags, item, flags);
}
void removeObject(SequenceInfo& seq, LWItemID item) {
    removeEntry(seq.ObjectIDs, seq.ObjectFlags, item);
}
void setObjectBits(SequenceInfo& seq, LWItemID item, std::int32_t bits) {
    setBits(seq.ObjectIDs, seq.ObjectFlags, item, bits);
}
bool clearObjectBits(SequenceInfo& seq, LWItemID item, std::int32_t bits) {
    return clearBits(seq.ObjectIDs, seq.ObjectFlags, item, bits);
}

int triggerCount(const SequenceInfo& seq) {
    return static_cast<int>(seq.Triggers.size());
}
bool triggerIndexValid(const SequenceInfo& seq, int i) {
    return validIndex(seq.Triggers.size(), i);
}

int addTrigger(SequenceInfo& seq, std::int32_t number, std::int32_t frame, std::int32_t state,
               std::int32_t invertOnReverse) {
    // Triggers are stored by value, so growing the list may move them and invalidate pointers from
    // triggerAt().
    fillTrigger(seq.Triggers.emplace_back(), number, frame, state, invertOnReverse);
    return static_cast<int>(seq.Triggers.size()) - 1;
}

bool setTrigger(SequenceInfo& seq, int i, std::int32_t number, std::int32_t frame, std::int32_t state,
                std::int32_t invertOnReverse) {
    if (!triggerIndexValid(seq, i))
        return false;
    fillTrigger(seq.Triggers[i], number, frame, state, invertOnReverse);
    return true;
}

const TriggerInfo* triggerAt(const SequenceInfo& seq, int i) {
    return triggerIndexValid(seq, i) ? &seq.Triggers[i] : nullptr;
}

// A bad index gives 0, which is also a valid stored state; check triggerIndexValid() first where
// that matters.
std::int32_t triggerState(const SequenceInfo& seq, int i) {
    return triggerIndexValid(seq, i) ? seq.Triggers[i].State : 0;
}

std::int32_t triggerInvertOnReverse(const SequenceInfo& seq, int i) {
    return triggerIndexValid(seq, i) ? seq.Triggers[i].InvertOnReverse : 0;
}

bool deleteTrigger(SequenceInfo& seq, int i) {
    if (!triggerIndexValid(seq, i))
        return false;
    // Later triggers move down one index.
    seq.Triggers.erase(seq.Triggers.begin() + i);
    return true;
}

bool hasIflMaterial(const SequenceInfo& seq, const MaterialKey& key) {
    return std::find(seq.IFLMaterials.begin(), seq.IFLMaterials.end(), key) != seq.IFLMaterials.end();
}

int iflMaterialCount(const SequenceInfo& seq) {
    return static_cast<int>(seq.IFLMaterials.size());
}

// The key is written only on success; with a bad index the caller's value stays as it was.
bool iflMaterialAt(const SequenceInfo& seq, int i, MaterialKey& key) {
    if (!validIndex(seq.IFLMaterials.size(), i))
        return false;
    key = seq.IFLMaterials[i];
    return true;
}

bool addIflMaterial(SequenceInfo& seq, const MaterialKey& key) {
    if (hasIflMaterial(seq, key))
        return false;
    seq.IFLMaterials.push_back(key);
    return true;
}

bool removeIflMaterial(SequenceInfo& seq, const MaterialKey& key) {
    // Erasing one match is enough, since addIflMaterial() refuses duplicates. The remaining
    // materials keep their order.
    auto found = std::find(seq.IFLMaterials.begin(), seq.IFLMaterials.end(), key);
    if (found == seq.IFLMaterials.end())
        return false;
    seq.IFLMaterials.erase(found);
    return true;
}
