// The summary as one JSON document with stable key names (--json).
#include "billboard_word.h"
#include "flag_names.h"
#include "report.h"
#include "shape_names.h"

namespace kshinfo {
namespace {

using nlohmann::json;

json pointJson(const Point& p) {
    return json::array({p.x, p.y, p.z});
}

// Both documents, the shape's and the sequence file's, build their sequences here, so a key added
// or renamed changes both. flagNames and scaleList are derived from s.flags, and ground and
// triggers under keys repeat groundKeyCount and triggerCount, so these agree within one record.
json sequenceJson(const Sequence& s) {
    json sets = json::object();
    // One number indexes both kSetNames and s.sets, so the two must list the kinds in the same
    // order and each hold at least SetKindCount entries.
    for (int kind = 0; kind < SetKindCount; ++kind) {
        sets[kSetNames[kind]] = {{"words", s.sets[kind].words}, {"members", s.sets[kind].members}};
    }
    // A braced list whose elements are all pairs starting with a string becomes a JSON object; one
    // element of another shape would turn the whole list into an array. nlohmann::json keeps keys
    // sorted, so the order of the lines here does not show in the output.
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
    // A negative index is left out rather than written as a number; 0 is a real index and is
    // written. Whoever reads the document has to treat nameIndex as optional, while name is there
    // in every record.
    if (s.nameIndex >= 0) {
        record["nameIndex"] = s.nameIndex;
    }
    return record;
}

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

// Starting from json::array() matters when there are no triggers: the result is then [], where an
// untouched json value would come out as null. Triggers keep their stored order, so a position in
// this list equals the index in the vector.
json triggersJson(const std::vector<Trigger>& triggers) {
    json list = json::array();
    for (const Trigger& t : triggers) {
        list.push_back(
            {{"state", t.state}, {"stateNames", triggerStateNames(t.state)}, {"position", t.position}});
    }
    return list;
}

} // namespace

// Strings go in as raw bytes, unchecked. nlohmann's dump throws on text that is not UTF-8 unless
// it is given another error handler, so whoever prints this document has to pass one, as report in
// main.cpp does with replace.
json shapeJson(const ShapeFileInfo& shape) {
    const ShapeNames names{shape};
    const Header& h = shape.header;
    const Counts& c = shape.counts;
    const Bounds& b = shape.bounds;
    json doc;
    doc["kind"] = "ksh";
    doc["header"] = {{"version", h.version}, {"size", h.size}, {"start16", h.start16}, {"start8", h.start8}};
    // These numbers come from the Counts record, not from the lengths of the lists below; only
    // sequences and materials are lengths.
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

    // The reference points into doc, so each push lands in the document directly and nothing has
    // to be stored afterwards. Assigning json::array() first also makes an empty list appear as
    // []. The same pattern serves the lists that follow.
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
        // A decal is written as its bare values, with no key names and no looked-up name, unlike
        // the nodes and objects above.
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
        // For a billboard detail objectDetailIndex holds a packed word instead of an index. The
        // cast to unsigned keeps its bits, so a -1 would be decoded as 4294967295; the plain
        // objectDetailIndex key above still shows the number as stored.
        if (isBillboardDetail(d.subShapeIndex)) {
            details.back()["billboard"] = billboardJson(static_cast<std::uint32_t>(d.objectDetailIndex));
        }
    }
    json& meshes = doc["meshes"] = json::array();
    for (const Mesh& m : shape.meshes) {
        // Each mesh begins with these two keys, and a null mesh has no others. It is still pushed,
        // because dropping it would shift the later meshes and break the match between a position
        // in this list and an index into shape.meshes.
        json mesh = {{"type", meshTypeName(m.type)}, {"typeCode", m.type}};
        if (m.type != kMeshNull) {
            json primitives = json::array();
            for (const Primitive& p : m.primitives) {
                json primitive = {{"firstIndex", p.firstIndex},
                                  {"indexCount", p.indexCount},
                                  {"type", p.type},
                                  {"strip", (p.type & kPrimitiveStrip) != 0}};
                // p.type packs the strip flag, the no-material flag and the material number
                // together. The flag decides before the masked bits are used: otherwise a
                // primitive without material whose masked bits are 0 would read as using material
                // 0 instead of null.
                primitive["material"] =
                    (p.type & kPrimitiveNoMaterial) ? json(nullptr) : json(p.type & kPrimitiveMaterialMask);
                primitives.push_back(primitive);
            }
            // update merges these keys into the two already set. vertices, texCoords, indices and
            // triangles are counts here, not lists.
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
            if (m.type == kMeshSkin) {
                mesh["bones"] = m.boneNodes.size();
                mesh["boneNodes"] = m.boneNodes;
                mesh["influences"] = m.influenceCount;
            }
        }
        meshes.push_back(mesh);
    }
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

// kind tells a reader which of the two layouts it holds. Here version stands at the top level,
// while a shape has it inside header; sequences and triggers have the same form in both.
json sequenceFileJson(const SequenceFileInfo& file) {
    json doc;
    doc["kind"] = "kam";
    doc["version"] = file.version;
    // nodeNames, sequences and triggers are the lengths of the lists; the other counts are numbers
    // the record carries, with no list beside them in this document.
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
