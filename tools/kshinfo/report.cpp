/*
 * Turns a parsed shape file or sequence file into a line-based text summary or a JSON document.
 * The summary functions hand one string stream from writer to writer, so the order of the calls is
 * the order of the sections, and callers of writeSequences supply the function that labels set
 * members. The JSON functions build the document section by section and share sequenceJson and
 * triggersJson. Flag words go through the same name functions for both outputs, so a name changed
 * there changes in both. The text quotes and escapes names and resolves indices to names where it
 * can; the JSON carries raw names next to the stored indices.
 */
#include "report.h"

#include "billboard_word.h"
#include "byte_cursor.h"
#include "sequence_checks.h"

#include "base/escaped_text.h"

#include <cstdio>
#include <functional>
#include <span>
#include <sstream>

namespace kshinfo {
namespace {

using nlohmann::json;

// One named pattern in a flag word. The pattern may span several bits, and decode reports the name
// when the whole pattern is present.
struct FlagName {
    std::uint32_t bits;
    const char* name;
};

// Two characters of prefix, eight digits and the terminating zero fill the buffer of 11 exactly,
// so a longer format needs a larger buffer. 42 gives 0x0000002A.
std::string hex(std::uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Walks the table in order and removes the bits of each match, so an entry can use up bits that a
// later entry also covers. Entries that contain other entries must therefore come first. With the
// material table, 0x0000000D gives "translucent", "additive" and "other 0x00000001". A zero word
// gives an empty list.
std::vector<std::string> decode(std::uint32_t flags, std::initializer_list<FlagName> known) {
    std::vector<std::string> names;
    for (const FlagName& flag : known) {
        // Compares with the full pattern instead of testing for non-zero: 0x80000000 shares a bit
        // with 0xA0000000 but must not count as a match for it.
        if ((flags & flag.bits) == flag.bits) {
            names.emplace_back(flag.name);
            // Without this the loop would report overlapping entries twice, and the remainder
            // tested below would contain bits that already have a name.
            flags &= ~flag.bits;
        }
    }
    // Bits outside the table are reported together as one number, so that no set bit is lost from
    // the report.
    if (flags != 0) {
        names.push_back("other " + hex(flags));
    }
    return names;
}

// The separator depends on the text collected so far, not on the position, so parts are expected
// to be non-empty; an empty first part would leave no comma behind it.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

// The hex word comes first in either case, so the exact value can be read even if the names are
// incomplete. A sequence word of 0x18 reads "0x00000018 (blend, cyclic)"; a word without names is
// printed without brackets.
std::string flagText(std::uint32_t flags, const std::vector<std::string>& names) {
    return names.empty() ? hex(flags) : hex(flags) + " (" + joined(names) + ")";
}

// Names come from the file: show control bytes escaped rather than raw.
std::string quoted(const std::string& text) {
    return "\"" + base::escapedText(text, "\"\\") + "\"";
}

// Uses the default stream precision of six significant digits, so 1234.5678 reads 1234.57. The
// text is meant for reading; pointJson passes the numbers on without this rounding.
std::string point(const Point& p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

json pointJson(const Point& p) {
    return json::array({p.x, p.y, p.z});
}

// The returned words are output format as well as text: sequenceJson writes them under
// "scaleList", and scaleListText compares against "none". With both flags set the answer is
// "both", not the first match.
std::string scaleList(std::uint32_t flags) {
    const bool uniform = flags & kSequenceUniformScale;
    const bool aligned = flags & kSequenceAlignedScale;
    return uniform && aligned ? "both" : uniform ? "uniform" : aligned ? "aligned" : "none";
}

// Takes a span so that callers can pass tables of different lengths. The labels are kept as plain
// pointers and must stay valid during the call, which string literals do.
void writeCounts(std::ostringstream& out, std::span<const std::pair<std::int64_t, const char*>> counts) {
    out << "counts:";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        out << (i == 0 ? " " : ", ") << countOf(counts[i].first, counts[i].second);
    }
    out << "\n";
}

// Depends on the exact word "none" from scaleList, so the two must change together. The other
// results become "uniform list", "aligned list" or "both list".
std::string scaleListText(std::uint32_t flags) {
    const std::string list = scaleList(flags);
    return list == "none" ? "no scale flag" : list + " list";
}

// Resolves a member of a set to a label, e.g. a node index to its name.
using MemberLabel = std::function<std::string(SetKind, std::int32_t)>;

// Member labels come from the caller because the name tables differ: a shape file can name nodes,
// objects and IFL materials, a sequence file has node names alone. Key ranges are printed as a
// count and a first index and are not checked against the key totals here.
void writeSequences(std::ostringstream& out, const std::vector<Sequence>& sequences,
                    const MemberLabel& label) {
    out << "sequences:" << (sequences.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Sequence& s = sequences[i];
        out << "  " << i << " " << quoted(s.name) << ": flags "
            << flagText(s.flags, sequenceFlagNames(s.flags)) << ", " << countOf(s.keyframeCount, "keyframes")
            << ", duration " << s.duration << " s, priority " << s.priority << "\n";
        out << "    keys: " << countOf(s.keys.rotations, "rotations") << " from " << s.firstRotationKey
            << ", " << countOf(s.keys.translations, "translations") << " from " << s.firstTranslationKey
            << ", " << countOf(s.keys.scales, "scales") << " from " << s.firstScaleKey << " ("
            << scaleListText(s.flags) << "), " << countOf(s.keys.objectStates, "object states") << " from "
            << s.firstObjectStateKey << ", " << countOf(s.keys.decalStates, "decal states") << " from "
            << s.firstDecalStateKey << ", " << countOf(s.groundKeyCount, "ground keys") << " from "
            << s.firstGroundKey << ", " << countOf(s.triggerCount, "triggers") << " from " << s.firstTrigger
            << "\n";
        // The loop variable indexes both the sets and kSetNames and is then cast back to SetKind.
        // This needs enumerators that run from 0 without gaps and names in the same order.
        for (int kind = 0; kind < SetKindCount; ++kind) {
            const MemberSet& set = s.sets[kind];
            out << "    " << kSetNames[kind] << " (" << countOf(set.words, "words") << "):";
            // An empty set still gets its row, so the sequences print the same rows and can be
            // compared line by line.
            if (set.members.empty()) {
                out << " none";
            }
            for (std::size_t m = 0; m < set.members.size(); ++m) {
                out << (m == 0 ? " " : ", ") << label(static_cast<SetKind>(kind), set.members[m]);
            }
            out << "\n";
        }
    }
}

// Triggers are numbered by their position in the list, which lets a reader set them beside the
// "triggers from" index that writeSequences prints.
void writeTriggers(std::ostringstream& out, const std::vector<Trigger>& triggers) {
    out << "triggers:" << (triggers.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        out << "  " << i << ": state " << flagText(triggers[i].state, triggerStateNames(triggers[i].state))
            << ", position " << triggers[i].position << "\n";
    }
}

// Shared by the shape and sequence documents, so a key added here appears in both. Set members
// stay plain indices; unlike the text, no names are looked up for them.
json sequenceJson(const Sequence& s) {
    json sets = json::object();
    for (int kind = 0; kind < SetKindCount; ++kind) {
        sets[kSetNames[kind]] = {{"words", s.sets[kind].words}, {"members", s.sets[kind].members}};
    }
    // nlohmann::json reads a braced list as an object when every element is a pair that starts
    // with a string; one malformed entry would turn the whole record into an array. Keys are
    // stored sorted, so their order here does not affect the output. Ground and trigger counts
    // appear twice, at the top level and under "keys".
    json record = {
        {"name", s.name},
        {"flags", s.flags},
        {"flagNames", sequenceFlagNames(s.flags)},
        {"keyframeCount", s.keyframeCount},
        {"duration", s.duration},
        {"priority", s.priority},
        {"firstGroundKey", s.firstGroundKey},
        {"groundKeyCount", s.groundKeyCount},
        {"firstRotationKey", s.firstRotationKey},
        {"firstTranslationKey", s.firstTranslationKey},
        {"firstScaleKey", s.firstScaleKey},
        {"firstObjectStateKey", s.firstObjectStateKey},
        {"firstDecalStateKey", s.firstDecalStateKey},
        {"firstTrigger", s.firstTrigger},
        {"triggerCount", s.triggerCount},
        {"reservedTime", s.reservedTime},
        {"sets", sets},
        {"keys",
         {{"rotations", s.keys.rotations},
          {"translations", s.keys.translations},
          {"scales", s.keys.scales},
          {"scaleList", scaleList(s.flags)},
          {"objectStates", s.keys.objectStates},
          {"decalStates", s.keys.decalStates},
          {"ground", s.groundKeyCount},
          {"triggers", s.triggerCount}}},
    };
    // A negative index means that there is no index to report. The key is then left out instead of
    // being written as -1, so readers have to test for its presence.
    if (s.nameIndex >= 0) {
        record["nameIndex"] = s.nameIndex;
    }
    return record;
}

// Spells out the packed word that a billboard detail stores in its objectDetailIndex. The raw word
// closes the line so that the decoded values can be compared with it.
std::string billboardText(std::uint32_t word) {
    const BillboardWord b = decodeBillboardWord(word);
    std::ostringstream out;
    out << countOf(b.equatorSteps, "equator steps") << ", " << countOf(b.polarSteps, "polar steps")
        << ", polar angle " << b.polarAngle << ", " << (b.includePoles ? "poles" : "no poles")
        << ", rendered from detail " << b.detailLevel << " at ";
    // A decoded dimension of 0 is printed with an explanation, since "0 pixels" would read like a
    // real size. billboardJson passes the 0 through unchanged.
    if (b.dimension == 0) {
        out << "dimension 0 (256 or 512 pixels do not fit the word)";
    } else {
        out << b.dimension << " pixels";
    }
    out << ", word " << hex(word);
    return out.str();
}

// Keeps the undivided word beside its decoded fields, so a reader of the JSON can decode it again
// without going back to the detail record.
json billboardJson(std::uint32_t word) {
    const BillboardWord b = decodeBillboardWord(word);
    return {{"word", word},
            {"equatorSteps", b.equatorSteps},
            {"polarSteps", b.polarSteps},
            {"polarAngle", b.polarAngle},
            {"includePoles", b.includePoles},
            {"detailLevel", b.detailLevel},
            {"dimension", b.dimension}};
}

// Starts from an explicit array: a file without triggers then gives [] where a default-constructed
// json value would give null.
json triggersJson(const std::vector<Trigger>& triggers) {
    json list = json::array();
    for (const Trigger& t : triggers) {
        list.push_back(
            {{"state", t.state}, {"stateNames", triggerStateNames(t.state)}, {"position", t.position}});
    }
    return list;
}

// Looks names up for the summary without trusting that indices were checked.
struct ShapeNames {
    // A reference, not a copy, so the shape must outlive this object. The summary and JSON
    // functions create it as a local for the length of one call.
    const ShapeFileInfo& shape;

    // The placeholder has no quotation marks while real names do, so a name that happens to read
    // (no name) can still be told apart.
    std::string name(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.names.size()) {
            return "(no name)";
        }
        return quoted(shape.names[static_cast<std::size_t>(index)]);
    }
    // For the JSON document, where the library does the escaping on output; quoting here would
    // escape names twice. The callers write nameIndex beside the result, which shows whether the
    // index was in range.
    std::string raw(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.names.size()) {
            return "";
        }
        return shape.names[static_cast<std::size_t>(index)];
    }
    // Makes two lookups, node index to node and then its nameIndex to text, and either can fail
    // separately. Index 7 beyond the node list gives "7"; an existing node 7 whose name index is
    // -1 gives "7 (no name)". object and ifl follow the same pattern with their own lists.
    std::string node(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.nodes.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " + name(shape.nodes[static_cast<std::size_t>(index)].nameIndex);
    }
    std::string object(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.objects.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " + name(shape.objects[static_cast<std::size_t>(index)].nameIndex);
    }
    std::string ifl(std::int32_t index) const {
        if (index < 0 || static_cast<std::size_t>(index) >= shape.iflMaterials.size()) {
            return std::to_string(index);
        }
        return std::to_string(index) + " " +
               name(shape.iflMaterials[static_cast<std::size_t>(index)].nameIndex);
    }
};

// Builds the tree from parentIndex alone and does not use the stored firstChild and nextSibling
// links. A node goes into exactly one list, either its parent's children or the roots, so it is
// printed at most once and the walk ends even when parent indices form a loop.
void writeNodeTree(std::ostringstream& out, const ShapeFileInfo& shape, const ShapeNames& names) {
    const std::size_t n = shape.nodes.size();
    std::vector<std::vector<std::size_t>> children(n);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t parent = shape.nodes[i].parentIndex;
        // A negative parent, or one past the end, makes the node a root. This keeps a node with an
        // unusable parent index in the output and keeps the index into children in range.
        if (parent >= 0 && static_cast<std::size_t>(parent) < n) {
            children[static_cast<std::size_t>(parent)].push_back(i);
        } else {
            roots.push_back(i);
        }
    }
    // Depth first without recursion, so a deep hierarchy cannot exhaust the stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack; // node, depth
    // Pushed in reverse because the stack hands back the last entry first. Roots 0 and 4 are
    // pushed as 4, 0, so 0 and everything below it is printed before 4.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        stack.emplace_back(*root, 1);
    }
    out << "nodes:" << (n == 0 ? " none" : "") << "\n";
    while (!stack.empty()) {
        // Copies the pair before the pop; a reference to the top entry would dangle as soon as
        // pop_back removes it.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        // Depth starts at 1, which gives the two spaces that rows of the other sections have; a
        // grandchild of a root is at depth 3 and gets six.
        out << std::string(depth * 2, ' ') << names.node(static_cast<std::int32_t>(node)) << "\n";
        const auto& below = children[node];
        // Reversed for the same reason as the roots: children come out in file order, each
        // followed by its own subtree before the next sibling.
        for (auto child = below.rbegin(); child != below.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
}

// Returns a fragment without a line end, which writeObjects puts after the mesh index. A type
// without a name of its own is described like a standard mesh, with its number in place of the
// name.
std::string meshText(const Mesh& mesh) {
    std::string text = meshTypeName(mesh.type);
    // A null mesh gets its type and nothing else, so no row of zero counts is printed for it.
    // shapeJson makes the same distinction.
    if (mesh.type == kMeshNull) {
        return text;
    }
    text += ", " + countOf(mesh.vertexCount, "vertices") + ", " + countOf(mesh.triangleCount, "triangles") +
            ", " + countOf(static_cast<std::int64_t>(mesh.primitives.size()), "primitives");
    if (mesh.type == kMeshSkin) {
        text += ", " + countOf(static_cast<std::int64_t>(mesh.boneNodes.size()), "bones") + ", " +
                countOf(mesh.influenceCount, "influences");
    }
    if (mesh.flags != 0) {
        text += ", flags " + flagText(mesh.flags, meshFlagNames(mesh.flags));
    }
    return text;
}

// Mesh d of an object is listed as its detail d, starting at firstMesh. An object with firstMesh 6
// and meshCount 3 lists meshes 6, 7 and 8 as details 0, 1 and 2.
void writeObjects(std::ostringstream& out, const ShapeFileInfo& shape, const ShapeNames& names) {
    out << "objects:" << (shape.objects.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.objects.size(); ++i) {
        const Object& object = shape.objects[i];
        out << "  " << i << " " << names.name(object.nameIndex) << " on node " << names.node(object.nodeIndex)
            << ", " << countOf(object.meshCount, "meshes") << " from " << object.firstMesh << "\n";
        for (std::int32_t d = 0; d < object.meshCount; ++d) {
            // Added in 64 bits, because firstMesh 2147483647 plus 1 would overflow std::int32_t.
            // The sum is compared with the number of meshes before it is used as an index.
            const auto meshIndex = static_cast<std::size_t>(std::int64_t{object.firstMesh} + d);
            out << "    detail " << d;
            // The detail name and the mesh description are checked separately, so an object that
            // claims more meshes than the file has details or meshes keeps its row with less text
            // on it.
            if (static_cast<std::size_t>(d) < shape.details.size()) {
                out << " " << names.name(shape.details[static_cast<std::size_t>(d)].nameIndex);
            }
            out << ": mesh " << meshIndex;
            if (meshIndex < shape.meshes.size()) {
                out << ", " << meshText(shape.meshes[meshIndex]);
            }
            out << "\n";
        }
    }
}

} // namespace

// These patterns share no bits, so the order of the table affects only the order of the names.
// 0x08000005 gives "translucent", "ifl" and "other 0x00000001".
std::vector<std::string> materialFlagNames(std::uint32_t flags) {
    return decode(flags, {{0x00000004, "translucent"},
                          {0x00000008, "additive"},
                          {0x00000010, "subtractive"},
                          {0x00000020, "luminous"},
                          {0x00000040, "no-environment-map"},
                          {0x00000080, "no-mipmaps"},
                          {0x00000100, "no-mipmap-borders"},
                          {0x08000000, "ifl"},
                          {0x80000000, "reflectance-map"}});
}

// 0xB0000000 gives "billboard-z" and "encoded-normals", without "billboard", since the first match
// has already taken the top bit. 0x20000000 alone matches no entry and comes out as "other
// 0x20000000".
std::vector<std::string> meshFlagNames(std::uint32_t flags) {
    // BillboardZ sets the billboard bit too, so it is matched first.
    return decode(flags,
                  {{0xA0000000, "billboard-z"}, {0x80000000, "billboard"}, {0x10000000, "encoded-normals"}});
}

// Bit 0x04 has no entry, so a word of 0x0C gives "blend" and "other 0x00000004".
std::vector<std::string> sequenceFlagNames(std::uint32_t flags) {
    return decode(flags, {{0x01, "uniform-scale"},
                          {0x02, "aligned-scale"},
                          {0x08, "blend"},
                          {0x10, "cyclic"},
                          {0x20, "triggers"}});
}

// Does not use decode, because the low 30 bits are a number and not flags; only the top two bits
// are tested one by one. 0x80000005 gives "trigger 5" and "on". The list has at least one entry,
// even for state 0, and a clear top bit adds no word.
std::vector<std::string> triggerStateNames(std::uint32_t state) {
    std::vector<std::string> names = {"trigger " + std::to_string(state & 0x3FFFFFFFu)};
    if (state & 0x80000000u) {
        names.emplace_back("on");
    }
    if (state & 0x40000000u) {
        names.emplace_back("invert-on-reverse");
    }
    return names;
}

// An unknown type becomes text with its number instead of an error, so a report can still be
// written. The JSON adds the number as "typeCode" in all cases, so programs need not parse this
// text.
std::string meshTypeName(std::int32_t type) {
    switch (type) {
    case kMeshStandard:
        return "standard";
    case kMeshSkin:
        return "skin";
    case kMeshNull:
        return "null";
    default:
        return "type " + std::to_string(type);
    }
}

// Writes the sections in a fixed order, and an empty one still prints its heading with "none".
// Decals and object states appear here as totals; their records are listed by shapeJson.
std::string shapeSummary(const ShapeFileInfo& shape) {
    const ShapeNames names{shape};
    const Header& h = shape.header;
    const Counts& c = shape.counts;
    const Bounds& b = shape.bounds;
    std::ostringstream out;
    out << "shape file, version " << h.version << "\n";
    out << "header: version " << h.version << ", size " << h.size << " words, 16-bit area at word "
        << h.start16 << ", 8-bit area at word " << h.start8 << "\n";
    // Most totals are the stored counts, while sequences and materials are counted from their
    // lists. The sections below walk the lists themselves, so a stored count that differs from its
    // list shows up as a difference in the text.
    const std::pair<std::int64_t, const char*> counts[] = {
        {c.nodes, "nodes"},
        {c.objects, "objects"},
        {c.decals, "decals"},
        {c.subShapes, "subshapes"},
        {c.iflMaterials, "IFL materials"},
        {c.nodeRotations, "node rotations"},
        {c.nodeTranslations, "node translations"},
        {c.nodeUniformScales, "uniform scales"},
        {c.nodeAlignedScales, "aligned scales"},
        {c.nodeOrientedScales, "oriented scales"},
        {c.groundFrames, "ground frames"},
        {c.objectStates, "object states"},
        {c.decalStates, "decal states"},
        {c.triggers, "triggers"},
        {c.details, "details"},
        {c.meshes, "meshes"},
        {c.names, "names"},
        {static_cast<std::int64_t>(shape.sequences.size()), "sequences"},
        {static_cast<std::int64_t>(shape.materials.size()), "materials"}};
    writeCounts(out, counts);
    out << "smallest size " << c.smallestSize << " pixels, smallest detail level " << c.smallestDetailLevel
        << "\n";
    out << "bounds: radius " << b.radius << ", cylinder radius " << b.cylinderRadius << ", center "
        << point(b.center) << ", min " << point(b.min) << ", max " << point(b.max) << "\n";

    writeNodeTree(out, shape, names);
    writeObjects(out, shape, names);

    out << "subshapes:" << (shape.subShapes.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.subShapes.size(); ++i) {
        const SubShape& s = shape.subShapes[i];
        out << "  " << i << ": " << s.nodeCount << " nodes from " << s.firstNode << ", " << s.objectCount
            << " objects from " << s.firstObject << ", " << s.decalCount << " decals from " << s.firstDecal
            << "\n";
    }
    out << "details:" << (shape.details.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.details.size(); ++i) {
        const Detail& d = shape.details[i];
        out << "  " << i << " " << names.name(d.nameIndex) << ": size " << d.size << ", ";
        // The test on subShapeIndex decides how objectDetailIndex is read: as a packed billboard
        // word or as a plain index. It has to come first, and the cast to unsigned keeps all bits
        // of the word, including the top one.
        if (isBillboardDetail(d.subShapeIndex)) {
            out << "billboard (" << billboardText(static_cast<std::uint32_t>(d.objectDetailIndex)) << ")";
        } else {
            out << "subshape " << d.subShapeIndex << ", object detail " << d.objectDetailIndex;
        }
        out << ", " << countOf(d.polygonCount, "polygons") << "\n";
    }
    out << "materials:" << (shape.materials.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.materials.size(); ++i) {
        const Material& m = shape.materials[i];
        // Materials hold their name as a string of their own, so it is quoted directly instead of
        // going through the name table. References to other materials are printed as the stored
        // numbers.
        out << "  " << i << " " << quoted(m.name) << ": flags "
            << flagText(m.flags, materialFlagNames(m.flags)) << ", reflectance " << m.reflectanceMaterial
            << ", bump " << m.bumpMaterial << ", detail " << m.detailMaterial << ", detail scale "
            << m.detailScale << ", reflection strength " << m.reflectionStrength << "\n";
    }
    out << "IFL materials:" << (shape.iflMaterials.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.iflMaterials.size(); ++i) {
        const IflMaterial& ifl = shape.iflMaterials[i];
        out << "  " << i << " " << names.name(ifl.nameIndex) << ": material " << ifl.materialIndex << "\n";
    }
    writeTriggers(out, shape.triggers);
    // Picks the table that fits the kind of set, since the same member number means a node in one
    // set and an object in another. Kinds without a case fall back to the bare number. The lambda
    // borrows names, which is fine because writeSequences calls it before returning.
    writeSequences(out, shape.sequences, [&](SetKind kind, std::int32_t member) {
        switch (kind) {
        case RotationNodes:
        case TranslationNodes:
        case ScaleNodes:
            return names.node(member);
        case VisibilityObjects:
        case FrameObjects:
        case MaterialFrameObjects:
            return names.object(member);
        case AnimatedIflMaterials:
            return names.ifl(member);
        default:
            return std::to_string(member);
        }
    });
    return out.str();
}

// Has no ShapeNames to draw on: sequence files bring their own list of node names, and members of
// the node sets index straight into it. Triggers follow the sequences here, while shapeSummary
// puts them before.
std::string sequenceFileSummary(const SequenceFileInfo& file) {
    std::ostringstream out;
    out << "sequence file, version " << file.version << "\n";
    const std::pair<std::int64_t, const char*> counts[] = {
        {static_cast<std::int64_t>(file.nodeNames.size()), "node names"},
        {file.nodeRotations, "node rotations"},
        {file.nodeTranslations, "node translations"},
        {file.nodeUniformScales, "uniform scales"},
        {file.nodeAlignedScales, "aligned scales"},
        {file.groundFrames, "ground frames"},
        {static_cast<std::int64_t>(file.sequences.size()), "sequences"},
        {static_cast<std::int64_t>(file.triggers.size()), "triggers"}};
    writeCounts(out, counts);
    out << "node names:" << (file.nodeNames.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < file.nodeNames.size(); ++i) {
        out << "  " << i << " " << quoted(file.nodeNames[i]) << "\n";
    }
    writeSequences(out, file.sequences, [&](SetKind kind, std::int32_t member) {
        // Only these sets refer to nodes. A member of another set could fall inside the range of
        // nodeNames by chance and would then get the name of an unrelated node.
        const bool nodeSet = kind == RotationNodes || kind == TranslationNodes || kind == ScaleNodes;
        if (nodeSet && member >= 0 && static_cast<std::size_t>(member) < file.nodeNames.size()) {
            return std::to_string(member) + " " + quoted(file.nodeNames[static_cast<std::size_t>(member)]);
        }
        return std::to_string(member);
    });
    writeTriggers(out, file.triggers);
    return out.str();
}

// Carries the stored fields in more detail than the summary does, including tree links, decal
// values, object states and reserved fields. Indices are written as read, even when they point
// outside their list.
json shapeJson(const ShapeFileInfo& shape) {
    const ShapeNames names{shape};
    const Header& h = shape.header;
    const Counts& c = shape.counts;
    const Bounds& b = shape.bounds;
    json doc;
    doc["kind"] = "ksh";
    doc["header"] = {{"version", h.version}, {"size", h.size}, {"start16", h.start16}, {"start8", h.start8}};
    doc["counts"] = {{"nodes", c.nodes},
                     {"objects", c.objects},
                     {"decals", c.decals},
                     {"subShapes", c.subShapes},
                     {"iflMaterials", c.iflMaterials},
                     {"nodeRotations", c.nodeRotations},
                     {"nodeTranslations", c.nodeTranslations},
                     {"nodeUniformScales", c.nodeUniformScales},
                     {"nodeAlignedScales", c.nodeAlignedScales},
                     {"nodeOrientedScales", c.nodeOrientedScales},
                     {"groundFrames", c.groundFrames},
                     {"objectStates", c.objectStates},
                     {"decalStates", c.decalStates},
                     {"triggers", c.triggers},
                     {"details", c.details},
                     {"meshes", c.meshes},
                     {"names", c.names},
                     {"sequences", shape.sequences.size()},
                     {"materials", shape.materials.size()}};
    doc["smallestSize"] = c.smallestSize;
    doc["smallestDetailLevel"] = c.smallestDetailLevel;
    doc["bounds"] = {{"radius", b.radius},
                     {"cylinderRadius", b.cylinderRadius},
                     {"center", pointJson(b.center)},
                     {"min", pointJson(b.min)},
                     {"max", pointJson(b.max)}};

    // The reference points into doc, so the loop fills the document directly without a copy at the
    // end. Assigning an array first makes an empty section [] instead of null; the sections below
    // repeat the pattern.
    json& nodes = doc["nodes"] = json::array();
    for (const Node& n : shape.nodes) {
        nodes.push_back({{"name", names.raw(n.nameIndex)},
                         {"nameIndex", n.nameIndex},
                         {"parentIndex", n.parentIndex},
                         {"firstObject", n.firstObject},
                         {"firstChild", n.firstChild},
                         {"nextSibling", n.nextSibling}});
    }
    json& objects = doc["objects"] = json::array();
    for (const Object& o : shape.objects) {
        objects.push_back({{"name", names.raw(o.nameIndex)},
                           {"nameIndex", o.nameIndex},
                           {"meshCount", o.meshCount},
                           {"firstMesh", o.firstMesh},
                           {"nodeIndex", o.nodeIndex},
                           {"nextSibling", o.nextSibling},
                           {"firstDecal", o.firstDecal}});
    }
    json& decals = doc["decals"] = json::array();
    for (const Decal& d : shape.decals) {
        decals.push_back(d.values);
    }
    json& subShapes = doc["subShapes"] = json::array();
    for (const SubShape& s : shape.subShapes) {
        subShapes.push_back({{"firstNode", s.firstNode},
                             {"firstObject", s.firstObject},
                             {"firstDecal", s.firstDecal},
                             {"nodeCount", s.nodeCount},
                             {"objectCount", s.objectCount},
                             {"decalCount", s.decalCount}});
    }
    json& ifls = doc["iflMaterials"] = json::array();
    for (const IflMaterial& i : shape.iflMaterials) {
        ifls.push_back({{"name", names.raw(i.nameIndex)},
                        {"nameIndex", i.nameIndex},
                        {"materialIndex", i.materialIndex},
                        {"reserved", i.reserved}});
    }
    json& states = doc["objectStates"] = json::array();
    for (const ObjectState& s : shape.objectStates) {
        states.push_back({{"visibility", s.visibility},
                          {"frameIndex", s.frameIndex},
                          {"materialFrameIndex", s.materialFrameIndex}});
    }
    doc["triggers"] = triggersJson(shape.triggers);
    json& details = doc["details"] = json::array();
    for (const Detail& d : shape.details) {
        details.push_back({{"name", names.raw(d.nameIndex)},
                           {"nameIndex", d.nameIndex},
                           {"subShapeIndex", d.subShapeIndex},
                           {"objectDetailIndex", d.objectDetailIndex},
                           {"size", d.size},
                           {"reserved1", d.reserved1},
                           {"reserved2", d.reserved2},
                           {"polygonCount", d.polygonCount}});
        // Only billboard details get this extra object, attached to the record just pushed.
        // objectDetailIndex stays in the record too and then holds the same word as a signed
        // number.
        if (isBillboardDetail(d.subShapeIndex)) {
            details.back()["billboard"] = billboardJson(static_cast<std::uint32_t>(d.objectDetailIndex));
        }
    }
    json& meshes = doc["meshes"] = json::array();
    for (const Mesh& m : shape.meshes) {
        json mesh = {{"type", meshTypeName(m.type)}, {"typeCode", m.type}};
        // Null meshes keep just "type" and "typeCode", so readers must check the type before they
        // ask for counts or primitives.
        if (m.type != kMeshNull) {
            json primitives = json::array();
            for (const Primitive& p : m.primitives) {
                json primitive = {{"firstIndex", p.firstIndex},
                                  {"indexCount", p.indexCount},
                                  {"type", p.type},
                                  {"strip", (p.type & kPrimitiveStrip) != 0}};
                // The type word of a primitive also holds the material number. With the
                // no-material bit set the masked bits are not a usable index, so null is written
                // in their place. Both branches are wrapped in json because the conditional needs
                // one common type.
                primitive["material"] =
                    (p.type & kPrimitiveNoMaterial) ? json(nullptr) : json(p.type & kPrimitiveMaterialMask);
                primitives.push_back(primitive);
            }
            // Merges into the object that already has the type keys; a plain assignment would
            // discard them.
            mesh.update({{"frameCount", m.frameCount},
                         {"materialFrameCount", m.materialFrameCount},
                         {"parentMesh", m.parentMesh},
                         {"boundsMin", pointJson(m.boundsMin)},
                         {"boundsMax", pointJson(m.boundsMax)},
                         {"center", pointJson(m.center)},
                         {"radius", m.radius},
                         {"vertices", m.vertexCount},
                         {"texCoords", m.texCoordCount},
                         {"indices", m.indexCount},
                         {"secondaryIndices", m.secondaryIndexCount},
                         {"triangles", m.triangleCount},
                         {"verticesPerFrame", m.verticesPerFrame},
                         {"flags", m.flags},
                         {"flagNames", meshFlagNames(m.flags)},
                         {"primitives", primitives}});
            // The bone and influence keys exist for skin meshes alone, so a missing key means
            // another type and not an empty skin.
            if (m.type == kMeshSkin) {
                mesh["bones"] = m.boneNodes.size();
                mesh["boneNodes"] = m.boneNodes;
                mesh["influences"] = m.influenceCount;
            }
        }
        meshes.push_back(mesh);
    }
    // The full table goes out in file order, which lets a reader resolve any nameIndex in the
    // document and see entries that no record uses.
    doc["names"] = shape.names;
    json& sequences = doc["sequences"] = json::array();
    for (const Sequence& s : shape.sequences) {
        sequences.push_back(sequenceJson(s));
    }
    json& materials = doc["materials"] = json::array();
    for (const Material& m : shape.materials) {
        materials.push_back({{"name", m.name},
                             {"flags", m.flags},
                             {"flagNames", materialFlagNames(m.flags)},
                             {"reflectanceMaterial", m.reflectanceMaterial},
                             {"bumpMaterial", m.bumpMaterial},
                             {"detailMaterial", m.detailMaterial},
                             {"detailScale", m.detailScale},
                             {"reflectionStrength", m.reflectionStrength}});
    }
    return doc;
}

// "kind" tells the two documents apart: "kam" here, "ksh" from shapeJson. The version sits at the
// top level, not inside a "header" object. Members of the node sets are indices into "nodeNames",
// left for the reader to resolve.
json sequenceFileJson(const SequenceFileInfo& file) {
    json doc;
    doc["kind"] = "kam";
    doc["version"] = file.version;
    doc["counts"] = {
        {"nodeNames", file.nodeNames.size()},          {"nodeRotations", file.nodeRotations},
        {"nodeTranslations", file.nodeTranslations},   {"nodeUniformScales", file.nodeUniformScales},
        {"nodeAlignedScales", file.nodeAlignedScales}, {"groundFrames", file.groundFrames},
        {"sequences", file.sequences.size()},          {"triggers", file.triggers.size()}};
    doc["nodeNames"] = file.nodeNames;
    json& sequences = doc["sequences"] = json::array();
    for (const Sequence& s : file.sequences) {
        sequences.push_back(sequenceJson(s));
    }
    doc["triggers"] = triggersJson(file.triggers);
    return doc;
}

} // namespace kshinfo
