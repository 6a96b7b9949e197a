// The shape's sequences, and those of sequence files, on the imported
// items: each sequence gets its own frames on the time line, one after
// another from frame 1 (frame 0 is the rest pose), with one linear key per
// keyframe on the position and rotation channels of the nodes it animates
// and on the dissolve of the objects whose visibility it animates; and the
// exporter's sequence settings that sample those keys again.
#pragma once

#include "import_plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kshimport {

class SequenceImporter {
public:
    // `nodeItems` and `objectItems` are the item of each node and object of
    // the shape, -1 for none; the keys go onto `items`.
    SequenceImporter(const kshinfo::ShapeFileInfo& shape, const std::vector<std::string>& names,
                     const std::vector<std::int32_t>& nodeItems, const std::vector<std::int32_t>& objectItems,
                     std::vector<Item>& items, std::vector<std::string>& notes);

    // Every sequence of the shape, then those of the files, in order;
    // answers the last frame used.
    std::int32_t importAll(const std::vector<SequenceSource>& files, std::vector<SavedSequence>& out);

private:
    // The lists a sequence's keys index into.
    struct KeyLists {
        const std::vector<kshinfo::Quat16>& rotations;
        const std::vector<kshinfo::Point>& translations;
        const std::vector<float>& uniformScales;
        const std::vector<kshinfo::Point>& alignedScales;
    };

    bool fitsTimeLine(const kshinfo::Sequence& sequence, std::int32_t start);
    SavedSequence startSequence(const kshinfo::Sequence& sequence, const std::string& name,
                                std::int32_t start);
    void addTriggers(SavedSequence& saved, const kshinfo::Sequence& sequence,
                     const std::vector<kshinfo::Trigger>& triggers) const;
    void addGround(SavedSequence& saved, const kshinfo::Sequence& sequence,
                   const std::vector<kshinfo::Point>& ground, bool hostAxes);
    // `itemOf` holds the item of each node the sequence counts, -1 for none.
    void addNodeKeys(SavedSequence& saved, const kshinfo::Sequence& sequence, const KeyLists& keys,
                     const std::vector<std::int32_t>& itemOf, const std::vector<std::string>& nodeNames);
    SavedSequence shapeSequence(const kshinfo::Sequence& sequence, std::int32_t start);
    SavedSequence fileSequence(const SequenceSource& source, const kshinfo::Sequence& sequence,
                               std::int32_t start);

    const kshinfo::ShapeFileInfo& m_Shape;
    const std::vector<std::string>& m_Names;
    const std::vector<std::int32_t>& m_NodeItems;
    const std::vector<std::int32_t>& m_ObjectItems;
    std::vector<Item>& m_Items;
    std::vector<std::string>& m_Notes;
};

} // namespace kshimport
