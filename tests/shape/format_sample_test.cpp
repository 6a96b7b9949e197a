// The hand-built format sample: consistent, writable and readable.
#include "shape/shape_writer.h"
#include "support/format_sample.h"

#include "shape_file_reader.h"
#include "test_bytes.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace KSH;
using namespace ShapeTest;

namespace {

// Every cross-reference of the sample stays inside its list.
void expectIndicesConsistent(const Shape& shape) {
    // A negative index is refused, so references that use -1 for "none" need their own test next
    // to this one, as parentIndex does.
    const auto inList = [](int32_t index, std::size_t size) {
        return index >= 0 && static_cast<std::size_t>(index) < size;
    };
    const std::size_t names = shape.names.size();
    for (const Node& n : shape.nodes) {
        EXPECT_TRUE(inList(n.nameIndex, names));
        EXPECT_TRUE(n.parentIndex == -1 || inList(n.parentIndex, shape.nodes.size()));
    }
    for (const Object& o : shape.objects) {
        EXPECT_TRUE(inList(o.nameIndex, names));
        EXPECT_TRUE(inList(o.nodeIndex, shape.nodes.size()));
        // An object without meshes fails here, because the expression then yields false. Otherwise
        // its run must end inside the list: first mesh 2 with a count of 3 needs at least 5
        // meshes.
        EXPECT_EQ(o.meshCount >= 1 ? o.firstMesh + o.meshCount <= static_cast<int32_t>(shape.meshes.size())
                                   : false,
                  true);
        // An object may not have more meshes than the shape has details.
        EXPECT_LE(o.meshCount, static_cast<int32_t>(shape.details.size()));
    }
    for (const IflMaterial& m : shape.iflMaterials) {
        EXPECT_TRUE(inList(m.nameIndex, names));
        EXPECT_TRUE(inList(m.materialIndex, shape.materials.size()));
    }
    for (const Material& m : shape.materials) {
        for (int32_t ref : {m.reflectanceMaterial, m.bumpMaterial, m.detailMaterial}) {
            EXPECT_TRUE(ref == -1 || inList(ref, shape.materials.size()));
        }
    }
    for (const Detail& d : shape.details) {
        EXPECT_TRUE(inList(d.nameIndex, names));
        EXPECT_TRUE(inList(d.subShapeIndex, shape.subShapes.size()));
    }
    for (const Mesh& mesh : shape.meshes) {
        for (uint16_t index : mesh.indices) {
            // Indices count within the vertices of their own mesh, not across the whole shape.
            EXPECT_LT(index, mesh.vertices.size());
        }
        for (const Primitive& p : mesh.primitives) {
            // The sum is one past the last index used, so it may equal the size: a run from 6 with
            // 3 indices fits a list of exactly 9.
            EXPECT_LE(p.firstIndex + p.indexCount, mesh.indices.size());
            // The type field also carries the material index in its masked bits. That index means
            // something only while the NoMaterial flag is clear, so it is skipped otherwise.
            if (!(p.type & Primitive::NoMaterial)) {
                EXPECT_LT(p.type & Primitive::MaterialMask, shape.materials.size());
            }
        }
        for (int32_t node : mesh.nodeIndices) {
            EXPECT_TRUE(inList(node, shape.nodes.size()));
        }
        for (std::size_t i = 0; i < mesh.vertexIndices.size(); ++i) {
            EXPECT_TRUE(inList(mesh.vertexIndices[i], mesh.vertices.size()));
            // Bone indices point into the mesh's own nodeIndices, which in turn point into the
            // shape's nodes. The loop runs over vertexIndices, so boneIndices must be at least as
            // long.
            EXPECT_TRUE(inList(mesh.boneIndices[i], mesh.nodeIndices.size()));
        }
    }
    for (const Sequence& s : shape.sequences) {
        EXPECT_TRUE(inList(s.nameIndex, names));
        // Counts the flags that are set, which is the number of nodes or objects the sequence
        // animates; the size of the set would count the others too.
        const auto members = [](const IntegerSet& set) {
            int32_t n = 0;
            for (bool b : set) {
                n += b ? 1 : 0;
            }
            return n;
        };
        // Each member node owns keyframeCount keys in one shared list. Two rotating nodes with 5
        // keyframes, starting at key 0, need 10 rotations. Translations and object states follow
        // the same rule with their own sets and lists.
        EXPECT_LE(s.firstRotationKey + members(s.rotationNodes) * s.keyframeCount,
                  static_cast<int32_t>(shape.nodeRotations.size()));
        EXPECT_LE(s.firstTranslationKey + members(s.translationNodes) * s.keyframeCount,
                  static_cast<int32_t>(shape.nodeTranslations.size()));
        EXPECT_LE(s.firstObjectStateKey + members(s.visibilityObjects) * s.keyframeCount,
                  static_cast<int32_t>(shape.objectStates.size()));
        EXPECT_LE(s.firstGroundKey + s.groundKeyCount, static_cast<int32_t>(shape.groundTranslations.size()));
        EXPECT_LE(s.firstTrigger + s.triggerCount, static_cast<int32_t>(shape.triggers.size()));
        // A set has one flag for each node, object or IFL material of the shape, including those
        // the sequence does not animate.
        EXPECT_EQ(s.rotationNodes.size(), shape.nodes.size());
        EXPECT_EQ(s.visibilityObjects.size(), shape.objects.size());
        EXPECT_EQ(s.animatedIflMaterials.size(), shape.iflMaterials.size());
    }
}

} // namespace

TEST(FormatSample, HasEveryKindOfRecord) {
    const Shape shape = kestrel_test::buildFormatSample();
    EXPECT_GE(shape.nodes.size(), 3u);
    EXPECT_EQ(shape.objects.size(), 3u);
    EXPECT_EQ(shape.details.size(), 3u);
    // The sample must end with a detail of negative size, so that this case is written and read as
    // well.
    EXPECT_LT(shape.details.back().size, 0.0f);
    EXPECT_EQ(shape.iflMaterials.size(), 1u);
    EXPECT_EQ(shape.sequences.size(), 1u);
    EXPECT_FALSE(shape.triggers.empty());
    EXPECT_FALSE(shape.groundTranslations.empty());
    int skins = 0, nulls = 0;
    for (const Mesh& mesh : shape.meshes) {
        skins += mesh.type == Mesh::SkinType ? 1 : 0;
        nulls += mesh.type == Mesh::NullType ? 1 : 0;
    }
    // Exactly one skin mesh is expected, while further null meshes may be added without breaking
    // the test.
    EXPECT_EQ(skins, 1);
    EXPECT_GE(nulls, 1);
    bool detailMap = false;
    for (const Material& m : shape.materials) {
        detailMap = detailMap || m.detailMaterial >= 0;
    }
    EXPECT_TRUE(detailMap);
    expectIndicesConsistent(shape);
}

TEST(FormatSample, WritesAndReadsBack) {
    const Shape shape = kestrel_test::buildFormatSample();
    // checkShape returns its findings, so an empty result means it has nothing to report about the
    // sample.
    EXPECT_TRUE(checkShape(shape).empty());
    std::ostringstream out;
    ASSERT_TRUE(writeShape(shape, out).ok);
    // The reader checks every guard, area end and count on the way.
    const auto read = kshinfo::readShapeFile(bytesOf(out.str()));
    // This has to stop the test on failure, because the checks below dereference read.file.
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.file->names, shape.names);
    EXPECT_EQ(read.file->counts.meshes, static_cast<int32_t>(shape.meshes.size()));
    EXPECT_EQ(read.file->sequences.size(), 1u);
    ASSERT_EQ(read.file->materials.size(), shape.materials.size());
    // Deterministic: a second build writes the same bytes.
    std::ostringstream again;
    // The sample is built anew rather than reused, so a difference in either the building or the
    // writing would show up in the comparison.
    ASSERT_TRUE(writeShape(kestrel_test::buildFormatSample(), again).ok);
    EXPECT_EQ(again.str(), out.str());
}
