// The readable summary kshinfo prints without --json.
#include "billboard_word.h"
#include "byte_cursor.h"
#include "flag_names.h"
#include "report.h"
#include "shape_names.h"

#include <functional>
#include <span>
#include <sstream>

namespace kshinfo {
namespace {

// Turns the contents of a shape file or sequence file, already read into memory, into plain text.
// shapeSummary and sequenceFileSummary are the entry points: each one owns a string stream and
// hands it to the write helpers, which append whole lines, while the other helpers return pieces
// to put inside a line. Counts, sequences and triggers share the same writers for both kinds of
// file, and a callback supplies the labels that differ. Indices taken from the file are
// range-checked before a lookup, so a bad one costs a name rather than the report.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

// The hex value is printed even when names are known, so bits without a name still show. With no
// names the parentheses are left out.
std::string flagText(std::uint32_t flags, const std::vector<std::string>& names) {
    return names.empty() ? hex(flags) : hex(flags) + " (" + joined(names) + ")";
}

std::string point(const Point& p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// Takes a span so that both summaries can pass their local arrays, whatever their length. The
// entries are printed in array order on a single line.
void writeCounts(std::ostringstream& out, std::span<const std::pair<std::int64_t, const char*>> counts) {
    out << "counts:";
    for (std::size_t i = 0; i < counts.size(); ++i) {
        out << (i == 0 ? " " : ", ") << countOf(counts[i].first, counts[i].second);
    }
    out << "\n";
}

// scaleList answers "none" when no scale flag is set. That is reworded here, because "none list"
// would make no sense in the keys line.
std::string scaleListText(std::uint32_t flags) {
    const std::string list = scaleList(flags);
    return list == "none" ? "no scale flag" : list + " list";
}

// Resolves a member of a set to a label, e.g. a node index to its name.
using MemberLabel = std::function<std::string(SetKind, std::int32_t)>;

// Used for both kinds of file. What a set member refers to depends on the file, so the caller's
// label function turns a member into text, and this function needs no access to the nodes or
// names.
void writeSequences(std::ostringstream& out, const std::vector<Sequence>& sequences,
                    const MemberLabel& label) {
    out << "sequences:" << (sequences.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const Sequence& s = sequences[i];
        out << "  " << i << " " << quoted(s.name) << ": flags "
            << flagText(s.flags, sequenceFlagNames(s.flags)) << ", " << countOf(s.keyframeCount, "keyframes")
            << ", duration " << s.duration << " s, priority " << s.priority << "\n";
        // Each pair gives how many entries the sequence has and the index of the first one in the
        // matching list. The scale flags are added because they tell which scale list the first
        // scale key refers to.
        out << "    keys: " << countOf(s.keys.rotations, "rotations") << " from " << s.firstRotationKey
            << ", " << countOf(s.keys.translations, "translations") << " from " << s.firstTranslationKey
            << ", " << countOf(s.keys.scales, "scales") << " from " << s.firstScaleKey << " ("
            << scaleListText(s.flags) << "), " << countOf(s.keys.objectStates, "object states") << " from "
            << s.firstObjectStateKey << ", " << countOf(s.keys.decalStates, "decal states") << " from "
            << s.firstDecalStateKey << ", " << countOf(s.groundKeyCount, "ground keys") << " from "
            << s.firstGroundKey << ", " << countOf(s.triggerCount, "triggers") << " from " << s.firstTrigger
            << "\n";
        // The loop number serves as index into s.sets and kSetNames and as the SetKind given to
        // label, so all three must keep the same order.
        for (int kind = 0; kind < SetKindCount; ++kind) {
            const MemberSet& set = s.sets[kind];
            // The stored word count is printed apart from the members, so a set that takes up
            // words but has no members can be told from one with no words.
            out << "    " << kSetNames[kind] << " (" << countOf(set.words, "words") << "):";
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

void writeTriggers(std::ostringstream& out, const std::vector<Trigger>& triggers) {
    out << "triggers:" << (triggers.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        out << "  " << i << ": state " << flagText(triggers[i].state, triggerStateNames(triggers[i].state))
            << ", position " << triggers[i].position << "\n";
    }
}

// Spells out the fields packed into a billboard word and ends with the word itself in hex, so the
// decoded values can be compared with the raw one.
std::string billboardText(std::uint32_t word) {
    const BillboardWord b = decodeBillboardWord(word);
    std::ostringstream out;
    out << countOf(b.equatorSteps, "equator steps") << ", " << countOf(b.polarSteps, "polar steps")
        << ", polar angle " << b.polarAngle << ", " << (b.includePoles ? "poles" : "no poles")
        << ", rendered from detail " << b.detailLevel << " at ";
    // A dimension of 0 gets an explanation instead of being printed as a size of 0 pixels.
    if (b.dimension == 0) {
        out << "dimension 0 (256 or 512 pixels do not fit the word)";
    } else {
        out << b.dimension << " pixels";
    }
    out << ", word " << hex(word);
    return out.str();
}

// Prints the nodes as an indented tree. The records store only a parent index, so the child lists
// are built first, in ascending node order. A node whose parent index is negative or past the list
// counts as a root.
void writeNodeTree(std::ostringstream& out, const ShapeFileInfo& shape, const ShapeNames& names) {
    const std::size_t n = shape.nodes.size();
    std::vector<std::vector<std::size_t>> children(n);
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t parent = shape.nodes[i].parentIndex;
        if (parent >= 0 && static_cast<std::size_t>(parent) < n) {
            children[static_cast<std::size_t>(parent)].push_back(i);
        } else {
            roots.push_back(i);
        }
    }
    // Depth first without recursion, so a deep hierarchy cannot exhaust the stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack; // node, depth
    // The stack hands back the last entry first, so roots are pushed in reverse to come out in
    // file order. They start at depth 1, which gives them the same two-space indent as the entries
    // of the other lists.
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        stack.emplace_back(*root, 1);
    }
    out << "nodes:" << (n == 0 ? " none" : "") << "\n";
    while (!stack.empty()) {
        // The pair is copied, not bound by reference, because pop_back destroys the entry on the
        // next line.
        const auto [node, depth] = stack.back();
        stack.pop_back();
        out << std::string(depth * 2, ' ') << names.node(static_cast<std::int32_t>(node)) << "\n";
        const auto& below = children[node];
        // Reversed for the same reason as the roots. If node 0 has children 1 and 2, then 2 is
        // pushed before 1, so 1 and everything below it is printed before 2. A node is in at most
        // one child list, or else a root, so it is pushed at most once and the loop ends.
        for (auto child = below.rbegin(); child != below.rend(); ++child) {
            stack.emplace_back(*child, depth + 1);
        }
    }
}

// A null mesh has nothing beyond its type, so only the type name is returned. Bones and influences
// are added for skins, and flags only when some are set.
std::string meshText(const Mesh& mesh) {
    std::string text = meshTypeName(mesh.type);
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

// Lists each object with one line for each of its meshes. An object without meshes gets its
// heading line alone.
void writeObjects(std::ostringstream& out, const ShapeFileInfo& shape, const ShapeNames& names) {
    out << "objects:" << (shape.objects.empty() ? " none" : "") << "\n";
    for (std::size_t i = 0; i < shape.objects.size(); ++i) {
        const Object& object = shape.objects[i];
        out << "  " << i << " " << names.name(object.nameIndex) << " on node " << names.node(object.nodeIndex)
            << ", " << countOf(object.meshCount, "meshes") << " from " << object.firstMesh << "\n";
        // Mesh number d of an object belongs to detail d. An object with 3 meshes from 4 uses
        // meshes 4, 5 and 6 for details 0, 1 and 2.
        for (std::int32_t d = 0; d < object.meshCount; ++d) {
            // The sum is made in 64 bits, since two large 32-bit values could overflow, which is
            // undefined for signed integers.
            const auto meshIndex = static_cast<std::size_t>(std::int64_t{object.firstMesh} + d);
            out << "    detail " << d;
            // An object can have more meshes than the shape has details. The extra ones are still
            // listed, without a detail name.
            if (static_cast<std::size_t>(d) < shape.details.size()) {
                out << " " << names.name(shape.details[static_cast<std::size_t>(d)].nameIndex);
            }
            out << ": mesh " << meshIndex;
            // A mesh index past the list shows its number but no description.
            if (meshIndex < shape.meshes.size()) {
                out << ", " << meshText(shape.meshes[meshIndex]);
            }
            out << "\n";
        }
    }
}

} // namespace

// Builds the report from the header down to the sequences. The order of the sections is simply the
// order of the writes into the stream, so moving a call moves its section.
std::string shapeSummary(const ShapeFileInfo& shape) {
    const ShapeNames names{shape};
    const Header& h = shape.header;
    const Counts& c = shape.counts;
    const Bounds& b = shape.bounds;
    std::ostringstream out;
    out << "shape file, version " << h.version << "\n";
    out << "header: version " << h.version << ", size " << h.size << " words, 16-bit area at word "
        << h.start16 << ", 8-bit area at word " << h.start8 << "\n";
    // Most numbers are those the file states for its data block. Sequences and materials come in
    // the tail after that block, so their numbers are the sizes of the lists that were read.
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
        // The detail's subshape index decides how its object detail index is to be read. For a
        // billboard that field holds the packed billboard word, and the cast to unsigned keeps its
        // bits as they are. Otherwise both are printed as plain indices.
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
        // The reflectance, bump and detail entries are printed as the numbers stored in the
        // record, without looking up the materials they refer to.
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
    // Members of the three node sets index the nodes, those of the three object sets index the
    // objects, and those of the IFL set index the IFL materials. Any other set has no names to
    // look up, so its members stay plain numbers. The lambda captures names by reference, which is
    // fine because it is used only during this call.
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

// Shorter than shapeSummary, because a sequence file is shown with node names, sequences and
// triggers but no objects, meshes or materials.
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
        // Node names are the only names this summary has for set members. Members of the other
        // sets, and node members past the name list, are printed as numbers: with 2 names, member
        // 1 gets its name and member 2 does not.
        const bool nodeSet = kind == RotationNodes || kind == TranslationNodes || kind == ScaleNodes;
        if (nodeSet && member >= 0 && static_cast<std::size_t>(member) < file.nodeNames.size()) {
            return std::to_string(member) + " " + quoted(file.nodeNames[static_cast<std::size_t>(member)]);
        }
        return std::to_string(member);
    });
    writeTriggers(out, file.triggers);
    return out.str();
}

} // namespace kshinfo
