#include "shape/shape_writer.h"

#include "shape/little_endian.h"
#include "shape/sequence_record.h"
#include "shape/shape_stream.h"

#include <initializer_list>
#include <ostream>

namespace KSH {

namespace {

constexpr std::size_t kMaxMaterialNameBytes = 255; // the length is stored in one byte
// The byte that opens the material list; a reader checks it to know it has
// found the list where the sequences end.
constexpr uint8_t kMaterialListMarker = 1;

std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void checkPerVertex(std::size_t count, std::size_t vertices, const char* what, const std::string& prefix,
                    std::vector<std::string>& problems) {
    if (count != vertices) {
        problems.push_back(prefix + std::to_string(count) + " " + what + " for " +
                           plural(vertices, "vertex", "vertices") + "; the file needs one per vertex");
    }
}

// Each field in turn, of every subshape: the file keeps the subshapes as
// columns, not as records.
void putSubShapeColumns(ShapeStream& s, const std::vector<SubShape>& subShapes,
                        std::initializer_list<int32_t SubShape::*> fields) {
    for (int32_t SubShape::*field : fields) {
        for (const SubShape& ss : subShapes) {
            s.put32(ss.*field);
        }
    }
}

// The data block: its sections in the order a reader takes them, each ended
// by a guard so that the reader can check it is still in step in all three
// areas. Run once to count (which gives the header) and once per area.
void fillAreas(const Shape& shape, ShapeStream& s) {
    const auto count = [&s](std::size_t n) { s.put32(static_cast<int32_t>(n)); };
    // The length of every list below, so that a reader can size them up front.
    count(shape.nodes.size());
    count(shape.objects.size());
    count(shape.decals.size());
    count(shape.subShapes.size());
    count(shape.iflMaterials.size());
    count(shape.nodeRotations.size());
    count(shape.nodeTranslations.size());
    count(shape.nodeUniformScales.size());
    count(shape.nodeAlignedScales.size());
    count(shape.nodeOrientedScaleFactors.size());
    count(shape.groundTranslations.size());
    count(shape.objectStates.size());
    count(shape.decalStates.size());
    count(shape.triggers.size());
    count(shape.details.size());
    count(shape.meshes.size());
    count(shape.names.size());
    s.put32(truncateToInt32(shape.smallestSize));
    s.put32(shape.smallestDetailLevel);
    s.putGuard();
    // The shape's bounding sphere, cylinder and box.
    s.put32(shape.radius);
    s.put32(shape.cylinderRadius);
    s.putPoint(shape.center);
    s.putPoint(shape.bounds.min);
    s.putPoint(shape.bounds.max);
    s.putGuard();
    // The node tree: name, parent and the heads of its object and child lists.
    for (const Node& n : shape.nodes) {
        const int32_t v[5] = {n.nameIndex, n.parentIndex, n.firstObject, n.firstChild, n.nextSibling};
        s.put32(v, 5);
    }
    s.putGuard();
    // The objects, each with its run of meshes (one per detail level) and its node.
    for (const Object& o : shape.objects) {
        const int32_t v[6] = {o.nameIndex, o.meshCount,   o.firstMesh,
                              o.nodeIndex, o.nextSibling, o.firstDecal};
        s.put32(v, 6);
    }
    s.putGuard();
    // The decals (this exporter makes none, but the section is always there).
    for (const Decal& d : shape.decals) {
        s.put32(d.values, 5);
    }
    s.putGuard();
    // The image-file-list materials and the material each one drives.
    for (const IflMaterial& m : shape.iflMaterials) {
        const int32_t v[5] = {m.nameIndex, m.materialIndex, m.reserved1, m.reserved2, m.reserved3};
        s.put32(v, 5);
    }
    s.putGuard();
    // The subshapes' first node, object and decal, written as three columns.
    putSubShapeColumns(s, shape.subShapes,
                       {&SubShape::firstNode, &SubShape::firstObject, &SubShape::firstDecal});
    s.putGuard();
    // The subshapes' node, object and decal counts, again as three columns.
    putSubShapeColumns(s, shape.subShapes,
                       {&SubShape::nodeCount, &SubShape::objectCount, &SubShape::decalCount});
    s.putGuard();
    // The rest pose, exactly one rotation and translation per node (checkShape
    // made sure there are enough), then the animation's translation and rotation keys.
    for (std::size_t i = 0; i < shape.nodes.size(); ++i) {
        s.putQuat16(shape.restRotations[i]);
        s.putPoint(shape.restTranslations[i]);
    }
    for (const Point& p : shape.nodeTranslations) {
        s.putPoint(p);
    }
    for (const Quaternion& q : shape.nodeRotations) {
        s.putQuat16(q);
    }
    s.putGuard();
    // The scale keys: uniform, per axis, and per axis along a rotated frame.
    s.put32(shape.nodeUniformScales.data(), shape.nodeUniformScales.size());
    for (const Point& p : shape.nodeAlignedScales) {
        s.putPoint(p);
    }
    for (const Point& p : shape.nodeOrientedScaleFactors) {
        s.putPoint(p);
    }
    for (const Quaternion& q : shape.nodeOrientedScaleRotations) {
        s.putQuat16(q);
    }
    s.putGuard();
    // The ground transform keys.
    for (const Point& p : shape.groundTranslations) {
        s.putPoint(p);
    }
    for (const Quaternion& q : shape.groundRotations) {
        s.putQuat16(q);
    }
    s.putGuard();
    // The object state keys: visibility, mesh frame and material frame.
    for (const ObjectState& o : shape.objectStates) {
        s.put32(o.visibility);
        s.put32(o.frameIndex);
        s.put32(o.materialFrameIndex);
    }
    s.putGuard();
    // The decal state keys.
    s.put32(shape.decalStates.data(), shape.decalStates.size());
    s.putGuard();
    // The triggers: state word and position in the sequence.
    for (const Trigger& t : shape.triggers) {
        s.put32(t.state);
        s.put32(t.position);
    }
    s.putGuard();
    // The detail levels, each naming its subshape and object detail.
    for (const Detail& d : shape.details) {
        s.put32(d.nameIndex);
        s.put32(d.subShapeIndex);
        s.put32(d.objectDetailIndex);
        s.put32(d.size);
        s.put32(d.reserved1);
        s.put32(d.reserved2);
        s.put32(d.polygonCount);
    }
    s.putGuard();
    // The meshes, each writing itself with guards of its own.
    for (const Mesh& m : shape.meshes) {
        m.write(s);
    }
    s.putGuard();
    // The name table that every nameIndex above points into, each name ended by a 0.
    for (const std::string& name : shape.names) {
        s.put8(reinterpret_cast<const uint8_t*>(name.data()), name.size());
        s.put8(static_cast<uint8_t>(0));
    }
    s.putGuard();
}

} // namespace

std::vector<std::string> checkMesh(const Mesh& mesh, std::size_t index) {
    std::vector<std::string> problems;
    if (mesh.type == Mesh::NullType) {
        return problems;
    }
    const std::string prefix = "mesh " + std::to_string(index) + ": ";
    const std::size_t vertices = mesh.vertices.size();
    if (vertices > Primitive::Limit16) {
        problems.push_back(prefix + std::to_string(vertices) +
                           " vertices, more than 65535 a 16-bit index can address");
    }
    if (mesh.indices.size() > Primitive::Limit16) {
        problems.push_back(prefix + std::to_string(mesh.indices.size()) +
                           " indices, more than 65535 a 16-bit primitive start can address");
    }
    for (std::size_t i = 0; i < mesh.primitives.size(); ++i) {
        const Primitive& p = mesh.primitives[i];
        if (p.firstIndex > Primitive::Limit16) {
            problems.push_back(prefix + "primitive " + std::to_string(i) + " starts at index " +
                               std::to_string(p.firstIndex) +
                               ", beyond the 16-bit start field (at most 65535)");
        }
        if (p.indexCount > Primitive::Limit16) {
            problems.push_back(prefix + "primitive " + std::to_string(i) + " has " +
                               std::to_string(p.indexCount) +
                               " indices, beyond the 16-bit count field (at most 65535)");
        }
    }
    checkPerVertex(mesh.texCoords.size(), vertices, "texture coordinates", prefix, problems);
    checkPerVertex(mesh.normals.size(), vertices, "normals", prefix, problems);
    checkPerVertex(mesh.encodedNormals.size(), vertices, "encoded normals", prefix, problems);
    if (mesh.type == Mesh::SkinType) {
        const std::size_t influences = mesh.vertexIndices.size();
        if (mesh.boneIndices.size() != influences || mesh.weights.size() != influences) {
            problems.push_back(prefix + std::to_string(mesh.boneIndices.size()) + " bone indices and " +
                               std::to_string(mesh.weights.size()) + " weights for " +
                               plural(influences, "influence", "influences") +
                               " (vertexIndices); the file needs one of each per influence");
        }
        if (mesh.bindTransforms.size() != mesh.nodeIndices.size()) {
            problems.push_back(prefix + std::to_string(mesh.bindTransforms.size()) + " bind transforms for " +
                               plural(mesh.nodeIndices.size(), "bone slot", "bone slots") +
                               " (nodeIndices); the file needs one per bone slot");
        }
    }
    return problems;
}

std::vector<std::string> checkShape(const Shape& shape) {
    std::vector<std::string> problems;
    const std::size_t nodes = shape.nodes.size();
    if (shape.restRotations.size() < nodes) {
        problems.push_back(
            "node transforms: " + plural(shape.restRotations.size(), "rest rotation", "rest rotations") +
            " for " + plural(nodes, "node", "nodes") + "; the file needs one per node");
    }
    if (shape.restTranslations.size() < nodes) {
        problems.push_back("node transforms: " +
                           plural(shape.restTranslations.size(), "rest translation", "rest translations") +
                           " for " + plural(nodes, "node", "nodes") + "; the file needs one per node");
    }
    if (shape.nodeOrientedScaleRotations.size() != shape.nodeOrientedScaleFactors.size()) {
        problems.push_back("scales: " + std::to_string(shape.nodeOrientedScaleRotations.size()) +
                           " oriented scale rotations for " +
                           std::to_string(shape.nodeOrientedScaleFactors.size()) +
                           " oriented scale factors; the file needs one per factor");
    }
    if (shape.groundRotations.size() != shape.groundTranslations.size()) {
        problems.push_back("ground: " + std::to_string(shape.groundRotations.size()) +
                           " ground rotations for " + std::to_string(shape.groundTranslations.size()) +
                           " ground translations; the file needs one per translation");
    }
    for (std::size_t i = 0; i < shape.meshes.size(); ++i) {
        std::vector<std::string> meshProblems = checkMesh(shape.meshes[i], i);
        problems.insert(problems.end(), meshProblems.begin(), meshProblems.end());
    }
    for (std::size_t i = 0; i < shape.names.size(); ++i) {
        if (shape.names[i].find('\0') != std::string::npos) {
            problems.push_back("name " + std::to_string(i) +
                               ": contains a zero byte, which ends a name in the file's name table");
        }
    }
    for (std::size_t i = 0; i < shape.materials.size(); ++i) {
        const std::size_t bytes = shape.materials[i].name.size();
        if (bytes > kMaxMaterialNameBytes) {
            problems.push_back("material " + std::to_string(i) + ": name of " + std::to_string(bytes) +
                               " bytes, longer than 255");
        }
    }
    for (std::size_t i = 0; i < shape.sequences.size(); ++i) {
        checkMemberSets(shape.sequences[i], i, problems);
    }
    return problems;
}

WriteResult writeShape(const Shape& shape, std::ostream& output) {
    const std::vector<std::string> problems = checkShape(shape);
    if (!problems.empty()) {
        std::string message = problems.front();
        if (problems.size() > 1) {
            message += " (and " + plural(problems.size() - 1, "more problem", "more problems") + ")";
        }
        return {false, message};
    }
    if (!output.good()) {
        return {false, "the output stream is not usable (it is in a failed state); nothing was written"};
    }

    // The areas are counted first, which gives the header; then each area is
    // written in a pass of its own. Large meshes would otherwise need the
    // whole data block in memory beside the shape.
    ShapeStream sizes(output, kShapeFileVersion, ShapeStream::Mode::CountOnly);
    fillAreas(shape, sizes);
    ShapeStream::writeHeader(output, kShapeFileVersion, sizes.count32(), sizes.count16(), sizes.count8());
    bool blockWritten = true;
    for (ShapeStream::Mode area :
         {ShapeStream::Mode::Write32, ShapeStream::Mode::Write16, ShapeStream::Mode::Write8}) {
        ShapeStream pass(output, kShapeFileVersion, area);
        fillAreas(shape, pass);
        blockWritten = pass.finish() && blockWritten;
    }

    // The sequences and the material list follow the data block as plain
    // values, outside the three areas.
    std::vector<uint8_t> tailBytes;
    LittleEndianWriter tail(tailBytes);
    tail.i32(static_cast<int32_t>(shape.sequences.size()));
    for (const Sequence& s : shape.sequences) {
        tail.i32(s.nameIndex);
        writeSequenceRecord(tail, s);
    }
    // The material list: its marker, the count, the names (a length byte
    // each), then the six other fields column by column over all materials.
    tail.u8(kMaterialListMarker);
    tail.i32(static_cast<int32_t>(shape.materials.size()));
    for (const Material& m : shape.materials) {
        tail.u8(static_cast<uint8_t>(m.name.size()));
        tail.bytes(m.name);
    }
    for (const Material& m : shape.materials) {
        tail.u32(m.flags);
    }
    for (const Material& m : shape.materials) {
        tail.i32(m.reflectanceMaterial);
    }
    for (const Material& m : shape.materials) {
        tail.i32(m.bumpMaterial);
    }
    for (const Material& m : shape.materials) {
        tail.i32(m.detailMaterial);
    }
    for (const Material& m : shape.materials) {
        tail.f32(m.detailScale);
    }
    for (const Material& m : shape.materials) {
        tail.f32(m.reflectionStrength);
    }
    const bool tailWritten = blockWritten && output.write(reinterpret_cast<const char*>(tailBytes.data()),
                                                          static_cast<std::streamsize>(tailBytes.size()));
    if (tailWritten) {
        output.flush();
    }
    if (!tailWritten || !output.good()) {
        return {false, "writing the shape file failed (disk full or stream error); the file is incomplete"};
    }
    return {true, {}};
}

} // namespace KSH
