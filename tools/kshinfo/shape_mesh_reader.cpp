// The meshes of a shape file: standard, skin and null meshes with their
// vertices, primitives, indices and, for a skin, the bones and influences.
#include "shape_reader_internal.h"

#include <string>
#include <vector>

namespace kshinfo {

// Reads the meshes of the data block into m_info.meshes, checking them along the way. readMeshes
// calls readMesh for each one, and readMesh passes a skin on to readSkin once the part shared with
// standard meshes is done. Values come from separate 32-bit, 16-bit and 8-bit cursors, so the
// order of the reads within an area must match the file exactly. The node and mesh counts in
// m_info.counts have to be known beforehand, because cross-references are checked against them.
// Material indices are queued in m_materialUses for a later check.
void ShapeReader::readMeshes() {
    enter("meshes");
    // A null mesh, the smallest, is one 32-bit value.
    const std::size_t n = m_c32.checkCount(m_info.counts.meshes, 4, "meshes");
    for (std::size_t i = 0; i < n; ++i) {
        m_info.meshes.push_back(readMesh(i));
    }
    guard();
}

// Reads one mesh at the current position of the three cursors and leaves them at the start of the
// next. The index is used only to name the mesh in error messages.
Mesh ShapeReader::readMesh(std::size_t meshIndex) {
    const std::string owner = "mesh " + std::to_string(meshIndex);
    Mesh mesh;
    mesh.type = m_c32.i32();
    // A null mesh ends right after its type, with no guard of its own, so this return must come
    // before guard().
    if (mesh.type == kMeshNull) {
        return mesh;
    }
    guard();
    // Kept so that errors can point at the bounds: three 4-byte integers come first, which puts
    // the lower bound at +12, and each 12-byte point moves the next one on, to +24 and +36.
    const std::size_t at = m_c32.offset();
    mesh.frameCount = m_c32.i32();
    mesh.materialFrameCount = m_c32.i32();
    mesh.parentMesh = m_c32.i32();
    mesh.boundsMin = readPoint();
    mesh.boundsMax = readPoint();
    mesh.center = readPoint();
    mesh.radius = m_c32.i32();
    finitePoint(at + 12, owner, "lower bound", mesh.boundsMin);
    finitePoint(at + 24, owner, "upper bound", mesh.boundsMax);
    finitePoint(at + 36, owner, "centre", mesh.center);
    optionalIndex(at, owner, "parent mesh", mesh.parentMesh, m_info.counts.meshes, "meshes");

    mesh.vertexCount = m_c32.i32();
    const std::size_t vertices = m_c32.checkCount(mesh.vertexCount, 12, "vertices of " + owner);
    // Taken before readPoints moves the cursor, so that a bad vertex is reported at its own place.
    const std::size_t verticesAt = m_c32.offset();
    readPoints(vertices, mesh.vertices);
    finitePoints(verticesAt, owner, "vertex", mesh.vertices);
    mesh.texCoordCount = m_c32.i32();
    const std::size_t texCoords = m_c32.checkCount(mesh.texCoordCount, 8, "texture coordinates of " + owner);
    mesh.texCoords.reserve(texCoords);
    for (std::size_t k = 0; k < texCoords; ++k) {
        TexCoord t;
        t.u = m_c32.f32();
        t.v = m_c32.f32();
        mesh.texCoords.push_back(t);
    }
    // Normals and encoded normals have no count in the file. Both reuse the vertex count, the
    // first at 12 bytes each in the 32-bit area, the second at one byte each in the 8-bit area.
    readPoints(m_c32.checkCount(mesh.vertexCount, 12, "normals of " + owner), mesh.normals);
    const std::size_t encoded = m_c8.checkCount(mesh.vertexCount, 1, "encoded normals of " + owner);
    mesh.encodedNormals.reserve(encoded);
    for (std::size_t k = 0; k < encoded; ++k) {
        mesh.encodedNormals.push_back(m_c8.u8());
    }

    const std::int32_t primitiveCount = m_c32.i32();
    const std::size_t primitives = m_c32.checkCount(primitiveCount, 4, "primitive types of " + owner);
    // A primitive is split over two areas: its type takes 4 bytes of the 32-bit area, its first
    // index and index count 2 bytes each of the 16-bit area. Both areas must have room before the
    // loop starts.
    m_c16.checkCount(primitiveCount, 4, "primitive ranges of " + owner);
    // The ranges cannot be checked until the index count has been read further down, so their
    // offsets are kept for the error message.
    std::vector<std::size_t> rangeAt;
    for (std::size_t p = 0; p < primitives; ++p) {
        Primitive primitive;
        rangeAt.push_back(m_c16.offset());
        primitive.firstIndex = m_c16.u16();
        primitive.indexCount = m_c16.u16();
        const std::size_t typeAt = m_c32.offset();
        primitive.type = m_c32.u32();
        // With the no-material bit set, the masked bits are not a material index and must not be
        // queued for checking.
        if (!(primitive.type & kPrimitiveNoMaterial)) {
            m_materialUses.push_back({"meshes", typeAt, primitive.type & kPrimitiveMaterialMask,
                                      "primitive " + std::to_string(p) + " of " + owner});
        }
        mesh.primitives.push_back(primitive);
    }

    mesh.indexCount = m_c32.i32();
    const std::size_t indices = m_c16.checkCount(mesh.indexCount, 2, "indices of " + owner);
    mesh.indices.reserve(indices);
    for (std::size_t k = 0; k < indices; ++k) {
        const std::size_t indexAt = m_c16.offset();
        const std::uint16_t vertex = m_c16.u16();
        // Valid indices run from 0 to vertices - 1: with 8 vertices, 7 passes and 8 fails.
        if (vertex >= vertices) {
            m_c16.fail(indexAt, "index " + std::to_string(k) + " of " + owner + " is vertex " +
                                    std::to_string(vertex) + ", past its " +
                                    count(mesh.vertexCount, "vertices"));
        }
        mesh.indices.push_back(vertex);
    }
    for (std::size_t p = 0; p < primitives; ++p) {
        const Primitive& primitive = mesh.primitives[p];
        // A range may end exactly at the end of the list: first index 6 with 6 indices needs 12,
        // so it passes with 12 and fails with 11.
        if (std::size_t{primitive.firstIndex} + primitive.indexCount > indices) {
            m_c16.fail(rangeAt[p], "primitive " + std::to_string(p) + " of " + owner + " uses indices " +
                                       std::to_string(primitive.firstIndex) + " to " +
                                       std::to_string(primitive.firstIndex + primitive.indexCount - 1) +
                                       ", past its " + count(mesh.indexCount, "indices"));
        }
        mesh.triangleCount += triangles(primitive);
    }
    mesh.secondaryIndexCount = m_c32.i32();
    // The secondary indices are not kept, but the 16-bit cursor must still pass them, 2 bytes
    // each, or the next guard would be read from the wrong place.
    m_c16.skip(m_c16.checkCount(mesh.secondaryIndexCount, 2, "secondary indices of " + owner) * 2);
    mesh.verticesPerFrame = m_c32.i32();
    mesh.flags = m_c32.u32();
    guard();

    if (mesh.type == kMeshSkin) {
        readSkin(mesh, owner);
    }
    return mesh;
}

// A strip makes a triangle from each index after the first two, so 5 indices give 3, and fewer
// than 2 give 0 rather than a negative number. Other types are counted as separate triangles,
// three indices each, with a remainder dropped: 10 indices give 3.
std::int64_t ShapeReader::triangles(const Primitive& primitive) {
    if (primitive.type & kPrimitiveStrip) {
        return primitive.indexCount >= 2 ? primitive.indexCount - 2 : 0;
    }
    return primitive.indexCount / 3;
}

// Reads what a skin adds after the common part of a mesh. It relies on readMesh having read and
// checked mesh.vertexCount, which sizes the initial arrays and limits the influences.
void ShapeReader::readSkin(Mesh& mesh, const std::string& owner) {
    const std::size_t at = m_c32.offset();
    const std::int32_t initialCount = m_c32.i32();
    if (initialCount != mesh.vertexCount) {
        m_c32.fail(at, owner + " is a skin of " + count(mesh.vertexCount, "vertices") + " but gives " +
                           count(initialCount, "initial vertices"));
    }
    const std::size_t vertices = static_cast<std::size_t>(mesh.vertexCount);
    // The initial vertices, normals and encoded normals are checked for room and stepped over, not
    // stored.
    m_c32.skip(m_c32.checkCount(mesh.vertexCount, 12, "initial vertices of " + owner) * 12);
    m_c32.skip(m_c32.checkCount(mesh.vertexCount, 12, "initial normals of " + owner) * 12);
    m_c8.skip(m_c8.checkCount(mesh.vertexCount, 1, "initial encoded normals of " + owner));

    const std::size_t bonesAt = m_c32.offset();
    const std::int32_t boneCount = m_c32.i32();
    // A bind transform is 64 bytes, that is 16 floats.
    const std::size_t bones = m_c32.checkCount(boneCount, 64, "bind transforms of " + owner);
    mesh.bindTransforms.resize(bones);
    for (Matrix& matrix : mesh.bindTransforms) {
        for (float& value : matrix) {
            value = m_c32.f32();
        }
    }

    mesh.influenceCount = m_c32.i32();
    // Influences are stored as three arrays one after another: all vertices, all bones, all
    // weights. The 12 bytes cover one 4-byte value from each, so this single check serves the
    // three loops below, and entry k of the three lists describes the same influence.
    const std::size_t influences = m_c32.checkCount(mesh.influenceCount, 12, "influences of " + owner);
    for (std::size_t k = 0; k < influences; ++k) {
        const std::size_t valueAt = m_c32.offset();
        const std::int32_t vertex = m_c32.i32();
        if (vertex < 0 || static_cast<std::size_t>(vertex) >= vertices) {
            m_c32.fail(valueAt, "influence " + std::to_string(k) + " of " + owner + " moves vertex " +
                                    std::to_string(vertex) + ", past its " +
                                    count(mesh.vertexCount, "vertices"));
        }
        mesh.influenceVertices.push_back(vertex);
    }
    for (std::size_t k = 0; k < influences; ++k) {
        const std::size_t valueAt = m_c32.offset();
        const std::int32_t bone = m_c32.i32();
        if (bone < 0 || static_cast<std::size_t>(bone) >= bones) {
            m_c32.fail(valueAt, "influence " + std::to_string(k) + " of " + owner + " uses bone " +
                                    std::to_string(bone) + ", past its " + count(boneCount, "bones"));
        }
        mesh.influenceBones.push_back(bone);
    }
    for (std::size_t k = 0; k < influences; ++k) {
        mesh.influenceWeights.push_back(m_c32.f32());
    }

    const std::size_t copyAt = m_c32.offset();
    const std::int32_t boneCopy = m_c32.i32();
    // The bone count is stored a second time before the node list. Both must agree, since the loop
    // below runs on the first one.
    if (boneCopy != boneCount) {
        m_c32.fail(copyAt, owner + " gives " + count(boneCount, "bind transforms") + " (at " +
                               m_c32.where(bonesAt) + ") but " + count(boneCopy, "bone nodes"));
    }
    for (std::size_t b = 0; b < bones; ++b) {
        const std::size_t valueAt = m_c32.offset();
        const std::int32_t node = m_c32.i32();
        index(valueAt, "bone " + std::to_string(b) + " of " + owner, "node", node, m_info.counts.nodes,
              "nodes");
        mesh.boneNodes.push_back(node);
    }
    // A skin ends with a second guard, besides the one readMesh checks before calling here.
    guard();
}

} // namespace kshinfo
