/*
 * Writes a plan's settings into a save stream as one flat run of integers, floats and strings.
 * saveSettings first emits the data version in a block of its own, then the preferences, a single
 * save set with its detail levels and objects, and last the sequences, each through saveSequence.
 * Values are told apart by position alone, so the order of the calls is the format and each list
 * is preceded by its count. References to plan items go out as scene ids, looked up by idOf.
 */
#include "settings_block.h"

namespace kshimport {
namespace {

constexpr std::int32_t kDataVersion = 17;
const LWBlockIdent kVersionBlock = {LW_FOURCC('V', 'E', 'R', 'S'), "Version"};

// A negative index means "no item" and becomes id 0; an index of 3 gives plan.items[3].id. There
// is no upper bound check, so the index must lie within plan.items.
std::int32_t idOf(const Plan& plan, std::int32_t item) {
    return item < 0 ? 0 : static_cast<std::int32_t>(plan.items[static_cast<std::size_t>(item)].id);
}

void saveSequence(const Plan& plan, const SavedSequence& s, headless::SaveStream& out) {
    out.str(s.name);
    out.str(""); // no sequence file of its own
    out.i4({s.startFrame, s.endFrame, s.fps, s.priority, s.cyclic, 0, s.blend, s.blendReferenceFrame,
            s.scaleType});
    out.i4(static_cast<std::int32_t>(s.nodes.size()));
    for (const auto& [item, flags] : s.nodes)
        out.i4({idOf(plan, item), flags});
    out.i4(static_cast<std::int32_t>(s.objects.size()));
    for (const auto& [item, flags] : s.objects)
        out.i4({idOf(plan, item), flags});
    out.i4(static_cast<std::int32_t>(s.triggers.size()));
    for (const SavedTrigger& t : s.triggers)
        out.i4({t.number, t.frame, t.state, t.invertOnReverse});
    out.i4(static_cast<std::int32_t>(s.iflMaterials.size()));
    for (const auto& key : s.iflMaterials)
        out.i4({key[0], key[1]});
    out.i4(s.useGroundTransform);
    out.fp({s.groundTranslation[0], s.groundTranslation[1], s.groundTranslation[2]});
}

} // namespace

void saveSettings(const Plan& plan, headless::SaveStream& out) {
    const Settings& s = plan.settings;
    out.beginBlock(kVersionBlock, true);
    out.i4(kDataVersion);
    out.endBlock();
    // Preferences: normal points, rest at time 0, discontinuous UVs and
    // double-sided surfaces allowed, every weight above 0 counted (the
    // stored weights are already the normalised ones), bone rest as base.
    out.i4(0);
    out.fp(0.0f);
    out.i4({1, 1});
    out.fp(0.0f);
    out.i4({1, 0, s.combineCollisionMeshes});

    out.i4(1); // one save set
    out.str("Default");
    out.i4(s.exportMeshesAsNodes);
    out.str(s.meshNodeExtension);
    out.i4({s.collisionType, s.collisionVisible});
    out.fp(0.2f);
    out.i4(s.exportMaterials);
    out.str(s.outputName);
    out.fp(1.0f);
    out.i4(0); // smallest visible size
    // Stores the index of the last detail rather than the count: three details write 2, none write
    // -1.
    out.i4(static_cast<std::int32_t>(s.details.size()) - 1);
    // Writes kDetailLevels records whatever the number of details, filling up with default levels,
    // so that the object list after them starts at a fixed place.
    for (int level = 0; level < kDetailLevels; ++level) {
        const DetailLevel d = static_cast<std::size_t>(level) < s.details.size()
                                  ? s.details[static_cast<std::size_t>(level)]
                                  : DetailLevel{};
        out.i4({d.pixelSize, d.billboard, d.equatorSteps, d.polarSteps});
        out.fp(d.polarAngle);
        out.i4({d.includePoles, d.detailLevel, d.textureSize});
    }
    out.i4(static_cast<std::int32_t>(s.objects.size()));
    for (const SavedObject& o : s.objects) {
        // Unlike the detail items below, o.item is used as an index directly and must not be
        // negative.
        const Item& item = plan.items[static_cast<std::size_t>(o.item)];
        out.i4(idOf(plan, o.item));
        // Items of other kinds still write an empty string here, which keeps the following fields
        // in place.
        out.str(item.kind == ItemKind::Null ? item.name : std::string());
        out.str(o.kshName);
        out.i4({o.exportType, o.globalRotation, o.encodedNormals});
        for (int level = 0; level < kDetailLevels; ++level) {
            // A level without an item holds a negative index and is saved as id 0.
            out.i4(idOf(plan, o.detailItem[static_cast<std::size_t>(level)]));
            out.str("");
            out.i4(o.detailRotation[static_cast<std::size_t>(level)]);
        }
    }
    out.i4(s.sequences.empty() ? 0 : 1);
    out.i4(static_cast<std::int32_t>(s.sequences.size()));
    for (const SavedSequence& sequence : s.sequences)
        saveSequence(plan, sequence, out);
}

} // namespace kshimport
