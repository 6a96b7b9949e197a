/*
 * Decodes a shape file into a ShapeFileInfo and tests links between its lists on the way. The
 * header splits the data block into areas of 32-bit, 16-bit and 8-bit values, each with its own
 * cursor, and a fourth cursor covers the tail with the sequences and materials. The section
 * readers advance the area cursors side by side, and the guards show whether they are still in
 * step. Later steps lean on earlier ones: the counts size the lists, the names serve the
 * sequences, and material references wait in m_materialUses until the material list is known.
 */
#include "shape_file_reader.h"

#include "sequence_checks.h"
#include "shape_reader_internal.h"

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kshinfo {
namespace {

// The version and three word counts: the data block's size and where its
// 16-bit and 8-bit areas start.
constexpr std::size_t kHeaderBytes = 16;
// A sequence record without members: 15 values and eight empty sets.
constexpr std::size_t kMinSequenceBytes = 15 * 4 + 8 * 8;
// The columns after the names: flags, the reflectance, bump and detail
// materials, the detail scale and the reflection strength.
constexpr std::size_t kMaterialColumnBytes = 6 * 4;
// A material with an empty name: its length byte and its columns.
constexpr std::size_t kMinMaterialBytes = 1 + kMaterialColumnBytes;
constexpr std::uint8_t kMaterialListMarker = 1;

} // namespace

// Each step starts where the one before left the cursors, so none can be swapped or dropped, not
// even one whose data is not kept.
ShapeFileInfo ShapeReader::read() {
    readHeader();
    readCounts();
    readBounds();
    readNodes();
    readObjects();
    readDecals();
    readIflMaterials();
    readSubShapes();
    readNodeTransforms();
    readScales();
    readGround();
    readObjectStates();
    readDecalStates();
    readTriggers();
    readDetails();
    readMeshes();
    readNames();
    // The names are the last section of the data block, so the three area cursors can have nothing
    // but padding left.
    checkAreaEnds();
    // Sequences copy their names from m_info.names and are checked against the counts, so both
    // must be complete. From here on the bytes come from the tail.
    readSequences();
    readMaterials();
    // IFL materials were read long before the material list, so their references can be tested
    // only now.
    checkMaterialUses();
    if (m_tail.remaining() != 0) {
        m_tail.fail(count(static_cast<std::int64_t>(m_tail.remaining()), "bytes") +
                    " left over after the material list");
    }
    m_info.guardCount = m_guardCount;
    return std::move(m_info);
}

// Every cursor gets the section, because a failure may be raised through any of them.
void ShapeReader::enter(std::string_view section) {
    for (ByteCursor* cursor : {&m_c32, &m_c16, &m_c8, &m_tail}) {
        cursor->setSection(section);
    }
}

void ShapeReader::readHeader() {
    // Must come first: the later m_bytes.size() - kHeaderBytes is unsigned and would wrap for a
    // shorter file.
    if (m_bytes.size() < kHeaderBytes) {
        m_file.fail("the file holds " + count(static_cast<std::int64_t>(m_bytes.size()), "bytes") +
                    ", fewer than the " + std::to_string(kHeaderBytes) + " of the header");
    }
    Header& h = m_info.header;
    h.version = m_file.u32();
    if (h.version != kFormatVersion) {
        m_file.fail(0,
                    "version " + std::to_string(h.version) + ", expected " + std::to_string(kFormatVersion));
    }
    h.size = m_file.u32();
    h.start16 = m_file.u32();
    h.start8 = m_file.u32();
    // Widened before multiplying: a size of 0x40000000 words is 4 GiB, which would come out as 0
    // in 32 bits.
    const std::uint64_t dataBytes = std::uint64_t{h.size} * 4;
    // This test and the two after it establish start16 <= start8 <= size and a data block that
    // lies inside the file. The subspan calls below need all of that, since their unsigned lengths
    // would wrap or run past the end.
    if (h.start16 > h.start8) {
        m_file.fail(8, "the 16-bit area starts at word " + std::to_string(h.start16) +
                           ", after the 8-bit area at word " + std::to_string(h.start8));
    }
    if (h.start8 > h.size) {
        m_file.fail(12, "the 8-bit area starts at word " + std::to_string(h.start8) +
                            ", past the end of the " + count(h.size, "word") + " data block");
    }
    if (dataBytes > m_bytes.size() - kHeaderBytes) {
        m_file.fail(4, "the data block of " + count(h.size, "words") + " (" +
                           count(static_cast<std::int64_t>(dataBytes), "bytes") + ") is longer than the " +
                           count(static_cast<std::int64_t>(m_bytes.size() - kHeaderBytes), "bytes") +
                           " after the header");
    }
    // The starts count 4-byte words from the end of the header. With start16 10, start8 14 and
    // size 16 the bytes are 56, 72 and 80: the 16-bit area takes 16 bytes, the 8-bit area 8 and
    // the tail begins at 80.
    const std::size_t begin16 = kHeaderBytes + std::size_t{h.start16} * 4;
    const std::size_t begin8 = kHeaderBytes + std::size_t{h.start8} * 4;
    const std::size_t end = kHeaderBytes + static_cast<std::size_t>(dataBytes);
    // The last argument is where the area begins in the file. Two equal starts give an empty area,
    // which is not an error here.
    m_c32 = ByteCursor("32-bit area", m_bytes.subspan(kHeaderBytes, begin16 - kHeaderBytes), kHeaderBytes);
    m_c16 = ByteCursor("16-bit area", m_bytes.subspan(begin16, begin8 - begin16), begin16);
    m_c8 = ByteCursor("8-bit area", m_bytes.subspan(begin8, end - begin8), begin8);
    m_tail = ByteCursor("tail after the data block", m_bytes.subspan(end), end);
}

// Every guard holds the same running number in the three areas, cut to
// the width of each.
void ShapeReader::guard() {
    // The number grows by one per guard, so a section that is skipped or read twice shows up as
    // well as a shifted one. Guard 300 is 300 in the 32-bit and 16-bit areas and 300 & 0xFF = 44
    // in the 8-bit area.
    const std::uint32_t expected = m_guardCount++;
    expectGuard(m_c32, 4, expected);
    expectGuard(m_c16, 2, expected & 0xFFFFu);
    expectGuard(m_c8, 1, expected & 0xFFu);
}

void ShapeReader::expectGuard(ByteCursor& cursor, std::size_t width, std::uint32_t expected) {
    const std::size_t at = cursor.offset();
    // A short area is told apart from a wrong value, so the message can say that the guard is
    // missing.
    if (cursor.remaining() < width) {
        cursor.fail("the area ends where guard " + std::to_string(expected) + " should be");
    }
    // The narrow reads widen without a sign, and guard() has already cut `expected` to the same
    // width, so the two compare exactly.
    const std::uint32_t found = width == 4 ? cursor.u32() : width == 2 ? cursor.u16() : cursor.u8();
    if (found != expected) {
        throw FormatError("guard " + std::to_string(expected) + " expected in the " +
                          std::string(cursor.section()) + " section at " + cursor.where(at) + ", found " +
                          std::to_string(found));
    }
}

// -1 (none) or an index below `size`.
void ShapeReader::optionalIndex(std::size_t at, const std::string& owner, const std::string& field,
                                std::int32_t value, std::int64_t size, const std::string& listName) {
    // Only -1 stands for none; -2 goes on to index() and fails there.
    if (value != -1) {
        index(at, owner, field, value, size, listName);
    }
}

void ShapeReader::index(std::size_t at, const std::string& owner, const std::string& field,
                        std::int64_t value, std::int64_t size, const std::string& listName) {
    if (value < 0 || value >= size) {
        m_c32.fail(at, owner + ": " + field + " " + std::to_string(value) + " is out of range, there are " +
                           count(size, listName));
    }
}

// Takes the cursor as an argument because sequence records lie in the tail and the other callers'
// records in the 32-bit area. The test uses the count from the header section, so it works before
// the names are read. There is no "none" value: -1 fails too.
void ShapeReader::nameIndex(ByteCursor& cursor, std::size_t at, const std::string& owner,
                            std::int32_t value) {
    if (value < 0 || value >= m_info.counts.names) {
        cursor.fail(at, owner + ": name index " + std::to_string(value) + " is past the name table of " +
                            count(m_info.counts.names, "names"));
    }
}

void ShapeReader::readCounts() {
    enter("counts");
    Counts& c = m_info.counts;
    // Ties each count to its label. The loop below reads straight through the table, so the rows
    // must stay in file order; a row moved or left out would shift the counts after it.
    struct Field {
        std::int32_t* value;
        const char* what;
    };
    const Field fields[] = {{&c.nodes, "nodes"},
                            {&c.objects, "objects"},
                            {&c.decals, "decals"},
                            {&c.subShapes, "subshapes"},
                            {&c.iflMaterials, "IFL materials"},
                            {&c.nodeRotations, "node rotations"},
                            {&c.nodeTranslations, "node translations"},
                            {&c.nodeUniformScales, "uniform scales"},
                            {&c.nodeAlignedScales, "aligned scales"},
                            {&c.nodeOrientedScales, "oriented scales"},
                            {&c.groundFrames, "ground frames"},
                            {&c.objectStates, "object states"},
                            {&c.decalStates, "decal states"},
                            {&c.triggers, "triggers"},
                            {&c.details, "details"},
                            {&c.meshes, "meshes"},
                            {&c.names, "names"}};
    for (const Field& field : fields) {
        const std::size_t at = m_c32.offset();
        *field.value = m_c32.i32();
        // Stops a negative count while its own offset is known, before a section reader uses it as
        // a size.
        if (*field.value < 0) {
            m_c32.fail(at, std::string("the count of ") + field.what + " is negative (" +
                               std::to_string(*field.value) + ")");
        }
    }
    // These two follow the counts in the file but are not sizes of lists, so they stay out of the
    // table and its sign test.
    c.smallestSize = m_c32.i32();
    c.smallestDetailLevel = m_c32.i32();
    guard();
}

void ShapeReader::readBounds() {
    enter("bounds");
    Bounds& b = m_info.bounds;
    // All eleven floats are read before the first test, so each test works its offset out from
    // here: the radii at 0 and 4, then the points at 8, 20 and 32, 12 bytes apart.
    const std::size_t at = m_c32.offset();
    b.radius = m_c32.f32();
    b.cylinderRadius = m_c32.f32();
    b.center = readPoint();
    b.min = readPoint();
    b.max = readPoint();
    finiteValue(at, "the shape", "radius", b.radius);
    finiteValue(at + 4, "the shape", "cylinder radius", b.cylinderRadius);
    finitePoint(at + 8, "the shape", "centre", b.center);
    finitePoint(at + 20, "the shape", "lower bound", b.min);
    finitePoint(at + 32, "the shape", "upper bound", b.max);
    guard();
}

// A position the engine computes with must be a number: an infinity or
// a NaN would be taken as one.
void ShapeReader::finiteValue(std::size_t at, const std::string& owner, const std::string& what,
                              float value) const {
    if (!std::isfinite(value)) {
        std::ostringstream why;
        why << owner << ": its " << what << " " << value << " is not finite";
        m_c32.fail(at, why.str());
    }
}

void ShapeReader::finitePoint(std::size_t at, const std::string& owner, const std::string& what,
                              const Point& p) const {
    finiteValue(at, owner, what + " x", p.x);
    finiteValue(at + 4, owner, what + " y", p.y);
    finiteValue(at + 8, owner, what + " z", p.z);
}

// Entries are 12 bytes apart, so the y of point 2 is reported at `at` + 28.
void ShapeReader::finitePoints(std::size_t at, const std::string& owner, const std::string& what,
                               const std::vector<Point>& points) const {
    for (std::size_t i = 0; i < points.size(); ++i) {
        finitePoint(at + i * 12, owner, what + " " + std::to_string(i), points[i]);
    }
}

Point ShapeReader::readPoint() {
    Point p;
    p.x = m_c32.f32();
    p.y = m_c32.f32();
    p.z = m_c32.f32();
    return p;
}

void ShapeReader::readPoints(std::size_t n, std::vector<Point>& out) {
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back(readPoint());
    }
}

// Reads from the 16-bit area while readPoints reads from the 32-bit one, so a section with
// rotations and points moves two cursors independently.
void ShapeReader::readQuats(std::size_t n, std::vector<Quat16>& out) {
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Quat16 q;
        // The cast gives the unsigned value its sign back: 0xFFFF is -1.
        q.x = static_cast<std::int16_t>(m_c16.u16());
        q.y = static_cast<std::int16_t>(m_c16.u16());
        q.z = static_cast<std::int16_t>(m_c16.u16());
        q.w = static_cast<std::int16_t>(m_c16.u16());
        out.push_back(q);
    }
}

void ShapeReader::readNodes() {
    enter("nodes");
    const Counts& c = m_info.counts;
    const std::size_t n = m_c32.checkCount(c.nodes, 20, "nodes");
    // Kept for checkParentChains, which finds node j again at start + j * 20.
    const std::size_t start = m_c32.offset();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = m_c32.offset();
        const std::string owner = "node " + std::to_string(i);
        Node node;
        node.nameIndex = m_c32.i32();
        node.parentIndex = m_c32.i32();
        node.firstObject = m_c32.i32();
        node.firstChild = m_c32.i32();
        node.nextSibling = m_c32.i32();
        nameIndex(m_c32, at, owner, node.nameIndex);
        // The links are tested against the counts and not against the nodes read so far, so a node
        // may point to a later one.
        optionalIndex(at, owner, "parent", node.parentIndex, c.nodes, "nodes");
        optionalIndex(at, owner, "first object", node.firstObject, c.objects, "objects");
        optionalIndex(at, owner, "first child", node.firstChild, c.nodes, "nodes");
        optionalIndex(at, owner, "next sibling", node.nextSibling, c.nodes, "nodes");
        m_info.nodes.push_back(node);
    }
    // Has to wait until every node is loaded and its parent tested, because the walk uses parent
    // indices as subscripts.
    checkParentChains(start);
    guard();
}

// Parents are in range by now; a chain that never reaches a root would
// make every consumer of the hierarchy loop.
void ShapeReader::checkParentChains(std::size_t start) {
    // OnPath marks the nodes of the walk in progress, ReachesRoot those settled by an earlier one.
    // A walk stops at any marked node, so each node is entered once and the cost stays linear
    // however deep the chains are.
    enum : std::uint8_t { Unseen, OnPath, ReachesRoot };
    std::vector<std::uint8_t> state(m_info.nodes.size(), Unseen);
    std::vector<std::size_t> path;
    for (std::size_t i = 0; i < m_info.nodes.size(); ++i) {
        path.clear();
        std::int32_t j = static_cast<std::int32_t>(i);
        while (j >= 0 && state[static_cast<std::size_t>(j)] == Unseen) {
            state[static_cast<std::size_t>(j)] = OnPath;
            path.push_back(static_cast<std::size_t>(j));
            j = m_info.nodes[static_cast<std::size_t>(j)].parentIndex;
        }
        // A walk ends at a root, at a settled node or on its own path. If node 0 has parent 1,
        // node 1 has parent 2 and node 2 has parent 1, the walk from 0 marks all three, comes back
        // to 1 and reports it.
        if (j >= 0 && state[static_cast<std::size_t>(j)] == OnPath) {
            m_c32.fail(start + static_cast<std::size_t>(j) * 20,
                       "node " + std::to_string(j) + " is its own ancestor: its parent chain loops");
        }
        // Without this step the marks would stay OnPath, and a later walk that joins this chain
        // would be taken for a loop.
        for (std::size_t p : path) {
            state[p] = ReachesRoot;
        }
    }
}

void ShapeReader::readObjects() {
    enter("objects");
    const Counts& c = m_info.counts;
    const std::size_t n = m_c32.checkCount(c.objects, 24, "objects");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = m_c32.offset();
        const std::string owner = "object " + std::to_string(i);
        Object object;
        object.nameIndex = m_c32.i32();
        object.meshCount = m_c32.i32();
        object.firstMesh = m_c32.i32();
        object.nodeIndex = m_c32.i32();
        object.nextSibling = m_c32.i32();
        object.firstDecal = m_c32.i32();
        nameIndex(m_c32, at, owner, object.nameIndex);
        if (object.meshCount < 0) {
            m_c32.fail(at, owner + ": mesh count " + std::to_string(object.meshCount) + " is negative");
        }
        // Without meshes the first mesh is not looked at and may hold any value. Otherwise the end
        // is summed in 64 bits so it cannot wrap: first mesh 4 and count 3 end at 7, which fails
        // with 6 meshes and is reported as meshes 4 to 6.
        if (object.meshCount > 0 &&
            (object.firstMesh < 0 || std::int64_t{object.firstMesh} + object.meshCount > c.meshes)) {
            m_c32.fail(at, owner + ": meshes " + std::to_string(object.firstMesh) + " to " +
                               std::to_string(std::int64_t{object.firstMesh} + object.meshCount - 1) +
                               " are out of range, there are " + count(c.meshes, "meshes"));
        }
        // Unlike the other links, an object must name its node: the engine
        // has nowhere to place an object without one.
        if (object.nodeIndex == -1) {
            m_c32.fail(at, owner + ": it has no node (node index -1), so the engine cannot place it");
        }
        // -1 is dealt with above, so this catches other negative values and indices past the last
        // node.
        index(at, owner, "node", object.nodeIndex, c.nodes, "nodes");
        optionalIndex(at, owner, "next sibling", object.nextSibling, c.objects, "objects");
        optionalIndex(at, owner, "first decal", object.firstDecal, c.decals, "decals");
        m_info.objects.push_back(object);
    }
    guard();
}

void ShapeReader::readDecals() {
    enter("decals");
    const std::size_t n = m_c32.checkCount(m_info.counts.decals, 20, "decals");
    for (std::size_t i = 0; i < n; ++i) {
        Decal decal;
        for (auto& value : decal.values) {
            value = m_c32.i32();
        }
        m_info.decals.push_back(decal);
    }
    guard();
}

void ShapeReader::readIflMaterials() {
    enter("IFL materials");
    const std::size_t n = m_c32.checkCount(m_info.counts.iflMaterials, 20, "IFL materials");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = m_c32.offset();
        const std::string owner = "IFL material " + std::to_string(i);
        IflMaterial ifl;
        ifl.nameIndex = m_c32.i32();
        ifl.materialIndex = m_c32.i32();
        for (auto& value : ifl.reserved) {
            value = m_c32.i32();
        }
        nameIndex(m_c32, at, owner, ifl.nameIndex);
        // The material list lies in the tail and is not read yet, so the index is put aside with
        // all that checkMaterialUses needs for its message.
        m_materialUses.push_back({"IFL materials", at, ifl.materialIndex, owner});
        m_info.iflMaterials.push_back(ifl);
    }
    guard();
}

void ShapeReader::readSubShapes() {
    const Counts& c = m_info.counts;
    enter("subshapes, first part");
    const std::size_t n = m_c32.checkCount(c.subShapes, 12, "subshapes");
    m_info.subShapes.resize(n);
    // The values are stored by column, not by record. Two subshapes give the words first node 0,
    // first node 1, first object 0, first object 1, first decal 0, first decal 1.
    for (auto field : {&SubShape::firstNode, &SubShape::firstObject, &SubShape::firstDecal}) {
        for (SubShape& s : m_info.subShapes) {
            s.*field = m_c32.i32();
        }
    }
    guard();

    enter("subshapes, second part");
    // The list already has its size, so the result is not used; the call tests that the area also
    // holds the second 12 bytes per subshape.
    m_c32.checkCount(c.subShapes, 12, "subshapes");
    const std::size_t start = m_c32.offset();
    for (auto field : {&SubShape::nodeCount, &SubShape::objectCount, &SubShape::decalCount}) {
        for (SubShape& s : m_info.subShapes) {
            s.*field = m_c32.i32();
        }
    }
    // Ranges can be tested only here, since the starts came in the first part and the counts in
    // the second.
    for (std::size_t i = 0; i < n; ++i) {
        const SubShape& s = m_info.subShapes[i];
        // This is the subshape's word in the node count column, and it stands for the subshape in
        // errors about its objects and decals too.
        const std::size_t at = start + i * 4;
        const std::string owner = "subshape " + std::to_string(i);
        subShapeRange(at, owner, s.firstNode, s.nodeCount, c.nodes, "nodes");
        subShapeRange(at, owner, s.firstObject, s.objectCount, c.objects, "objects");
        subShapeRange(at, owner, s.firstDecal, s.decalCount, c.decals, "decals");
    }
    guard();
}

void ShapeReader::subShapeRange(std::size_t at, const std::string& owner, std::int32_t first, std::int32_t n,
                                std::int64_t size, const std::string& listName) {
    if (n < 0) {
        m_c32.fail(at, owner + ": its count of " + listName + " is negative (" + std::to_string(n) + ")");
    }
    // An empty range passes with any start. Otherwise the 64-bit sum must not go past the list:
    // first 8 and count 2 fit a size of 10, first 9 and count 2 do not.
    if (n > 0 && (first < 0 || std::int64_t{first} + n > size)) {
        m_c32.fail(at, owner + ": " + listName + " " + std::to_string(first) + " to " +
                           std::to_string(std::int64_t{first} + n - 1) + " are out of range, there are " +
                           count(size, listName));
    }
}

void ShapeReader::readNodeTransforms() {
    enter("node transforms");
    const Counts& c = m_info.counts;
    // One rest rotation (16-bit area) and one rest translation (32-bit
    // area) per node.
    readQuats(m_c16.checkCount(c.nodes, 8, "rest rotations"), m_info.restRotations);
    // The offset is needed after the whole list is read, when entry i is found again at restAt + i
    // * 12.
    const std::size_t restAt = m_c32.offset();
    readPoints(m_c32.checkCount(c.nodes, 12, "rest translations"), m_info.restTranslations);
    for (std::size_t i = 0; i < m_info.restTranslations.size(); ++i) {
        finitePoint(restAt + i * 12, "node " + std::to_string(i), "rest translation",
                    m_info.restTranslations[i]);
    }
    // In both areas the rest lists come directly before these keyed lists with no guard between
    // them, so swapping the reads would mix the two up unnoticed.
    readPoints(m_c32.checkCount(c.nodeTranslations, 12, "node translations"), m_info.nodeTranslations);
    readQuats(m_c16.checkCount(c.nodeRotations, 8, "node rotations"), m_info.nodeRotations);
    guard();
}

void ShapeReader::readScales() {
    enter("scales");
    const Counts& c = m_info.counts;
    const std::size_t uniform = m_c32.checkCount(c.nodeUniformScales, 4, "uniform scales");
    m_info.uniformScales.reserve(uniform);
    for (std::size_t i = 0; i < uniform; ++i) {
        m_info.uniformScales.push_back(m_c32.f32());
    }
    readPoints(m_c32.checkCount(c.nodeAlignedScales, 12, "aligned scales"), m_info.alignedScales);
    // Oriented scales are not kept, but their bytes in both areas must be stepped over, or the
    // guard would be read from the middle of them.
    m_c32.skip(m_c32.checkCount(c.nodeOrientedScales, 12, "oriented scale factors") * 12);
    m_c16.skip(m_c16.checkCount(c.nodeOrientedScales, 8, "oriented scale rotations") * 8);
    guard();
}

void ShapeReader::readGround() {
    enter("ground");
    const Counts& c = m_info.counts;
    // One count serves both lists: 5 ground frames take 60 bytes of the 32-bit area and 40 of the
    // 16-bit area.
    readPoints(m_c32.checkCount(c.groundFrames, 12, "ground translations"), m_info.groundTranslations);
    readQuats(m_c16.checkCount(c.groundFrames, 8, "ground rotations"), m_info.groundRotations);
    guard();
}

void ShapeReader::readObjectStates() {
    enter("object states");
    const std::size_t n = m_c32.checkCount(m_info.counts.objectStates, 12, "object states");
    for (std::size_t i = 0; i < n; ++i) {
        ObjectState state;
        state.visibility = m_c32.f32();
        state.frameIndex = m_c32.i32();
        state.materialFrameIndex = m_c32.i32();
        m_info.objectStates.push_back(state);
    }
    guard();
}

void ShapeReader::readDecalStates() {
    enter("decal states");
    // The states are stepped over and not kept; readSequences needs only their count to check the
    // ranges that point at them.
    m_c32.skip(m_c32.checkCount(m_info.counts.decalStates, 4, "decal states") * 4);
    guard();
}

void ShapeReader::readTriggers() {
    enter("triggers");
    const std::size_t n = m_c32.checkCount(m_info.counts.triggers, 8, "triggers");
    for (std::size_t i = 0; i < n; ++i) {
        Trigger trigger;
        trigger.state = m_c32.u32();
        trigger.position = m_c32.f32();
        m_info.triggers.push_back(trigger);
    }
    guard();
}

void ShapeReader::readDetails() {
    enter("details");
    const Counts& c = m_info.counts;
    const std::size_t n = m_c32.checkCount(c.details, 28, "details");
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = m_c32.offset();
        const std::string owner = "detail " + std::to_string(i);
        Detail detail;
        detail.nameIndex = m_c32.i32();
        detail.subShapeIndex = m_c32.i32();
        detail.objectDetailIndex = m_c32.i32();
        detail.size = m_c32.f32();
        detail.reserved1 = m_c32.f32();
        detail.reserved2 = m_c32.f32();
        detail.polygonCount = m_c32.i32();
        nameIndex(m_c32, at, owner, detail.nameIndex);
        // Billboard details carry -1 here.
        optionalIndex(at, owner, "subshape", detail.subShapeIndex, c.subShapes, "subshapes");
        m_info.details.push_back(detail);
    }
    guard();
}

void ShapeReader::readNames() {
    enter("names");
    // Even an empty name takes its terminating zero, hence the minimum of 1 byte per name.
    const std::size_t n = m_c8.checkCount(m_info.counts.names, 1, "names");
    for (std::size_t i = 0; i < n; ++i) {
        // The position in this list is the name index that nodes, objects and other records hold,
        // so empty names must keep their place.
        m_info.names.push_back(m_c8.zeroTerminated("name " + std::to_string(i)));
    }
    guard();
}

// The header's area starts must match what the areas hold: the 16-bit
// area is padded to an even count, the 8-bit area to a multiple of 4.
void ShapeReader::checkAreaEnds() {
    enter("end of the data block");
    // This area is made of whole words, so it needs no padding and must be used up.
    if (m_c32.remaining() != 0) {
        m_c32.fail(count(static_cast<std::int64_t>(m_c32.remaining()), "bytes") +
                   " follow the last guard; the header's 16-bit area start (word " +
                   std::to_string(m_info.header.start16) + ") does not match the content");
    }
    // An odd number of 16-bit values leaves 2 bytes up to the next word: offset 14 is 7 values and
    // gives 2, offset 16 gives 0.
    const std::size_t pad16 = (m_c16.offset() / 2) % 2 * 2;
    if (m_c16.remaining() != pad16) {
        m_c16.fail(count(static_cast<std::int64_t>(m_c16.remaining()), "bytes") +
                   " follow the last guard where " + std::to_string(pad16) +
                   " of padding belong; the header's 8-bit area start (word " +
                   std::to_string(m_info.header.start8) + ") does not match the content");
    }
    // The outer % 4 turns a full 4 into 0: offset 13 gives 3 bytes of padding, offset 16 gives
    // none.
    const std::size_t pad8 = (4 - m_c8.offset() % 4) % 4;
    if (m_c8.remaining() != pad8) {
        m_c8.fail(count(static_cast<std::int64_t>(m_c8.remaining()), "bytes") +
                  " follow the last guard where " + std::to_string(pad8) +
                  " of padding belong; the header's size (" + count(m_info.header.size, "words") +
                  ") does not match the content");
    }
}

void ShapeReader::readSequences() {
    enter("sequences");
    const Counts& c = m_info.counts;
    const std::int32_t sequenceCount = m_tail.i32();
    const std::size_t n = m_tail.checkCount(sequenceCount, kMinSequenceBytes, "sequences");
    // Built once, as the same lists serve every sequence. All the optional limits are set here, so
    // checkSequence skips no check for want of a list.
    SequenceLimits limits;
    limits.nodes = c.nodes;
    limits.objects = c.objects;
    limits.decals = c.decals;
    limits.iflMaterials = c.iflMaterials;
    limits.rotations = c.nodeRotations;
    limits.translations = c.nodeTranslations;
    limits.uniformScales = c.nodeUniformScales;
    limits.alignedScales = c.nodeAlignedScales;
    limits.objectStates = c.objectStates;
    limits.decalStates = c.decalStates;
    limits.groundFrames = c.groundFrames;
    limits.triggers = c.triggers;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = m_tail.offset();
        Sequence sequence;
        sequence.nameIndex = m_tail.i32();
        nameIndex(m_tail, at, "sequence " + std::to_string(i), sequence.nameIndex);
        // The subscript has no test of its own and relies on the nameIndex call above. The name is
        // copied now because checkSequence puts it into its messages.
        sequence.name = m_info.names[static_cast<std::size_t>(sequence.nameIndex)];
        readSequenceBody(m_tail, sequence, i);
        // Each record can be checked as soon as it is read, because the lists it points into lie
        // in the data block and their counts are known.
        checkSequence(m_tail, at, i, sequence, limits);
        m_info.sequences.push_back(std::move(sequence));
    }
}

void ShapeReader::readMaterials() {
    enter("material list");
    const std::size_t markerAt = m_tail.offset();
    const std::uint8_t marker = m_tail.u8();
    if (marker != kMaterialListMarker) {
        m_tail.fail(markerAt, "the material list starts with the byte " + std::to_string(marker) +
                                  ", expected " + std::to_string(kMaterialListMarker));
    }
    const std::int32_t materialCount = m_tail.i32();
    const std::size_t n = m_tail.checkCount(materialCount, kMinMaterialBytes, "materials");
    m_info.materials.resize(n);
    // All the names come first, each behind a one-byte length and so at most 255 bytes long. The
    // other fields follow as columns, one value per material.
    for (Material& material : m_info.materials) {
        material.name = m_tail.text(m_tail.u8());
    }
    // The first test allowed only a length byte per name. With the names consumed, the bytes that
    // remain are tested again for the 24 column bytes of each material.
    m_tail.checkCount(materialCount, kMaterialColumnBytes, "material columns");
    for (Material& material : m_info.materials) {
        material.flags = m_tail.u32();
    }
    // Start of the three index columns, each n words long. With 5 materials, column 1 of material
    // 2 is (1 * 5 + 2) * 4 = 28 bytes further on.
    const std::size_t referencesAt = m_tail.offset();
    for (auto field : {&Material::reflectanceMaterial, &Material::bumpMaterial, &Material::detailMaterial}) {
        for (Material& material : m_info.materials) {
            material.*field = m_tail.i32();
        }
    }
    for (Material& material : m_info.materials) {
        material.detailScale = m_tail.f32();
    }
    for (Material& material : m_info.materials) {
        material.reflectionStrength = m_tail.f32();
    }
    // The order must match the member pointers above, because the column number also picks the
    // value and its offset.
    const char* columnNames[] = {"reflectance material", "bump material", "detail material"};
    for (std::size_t column = 0; column < 3; ++column) {
        for (std::size_t i = 0; i < n; ++i) {
            const Material& m = m_info.materials[i];
            const std::int32_t value = column == 0   ? m.reflectanceMaterial
                                       : column == 1 ? m.bumpMaterial
                                                     : m.detailMaterial;
            // -1 means none. The test runs after the whole list is loaded and compares with its
            // size, so a material may refer to a later one.
            if (value != -1 && (value < 0 || static_cast<std::size_t>(value) >= n)) {
                m_tail.fail(referencesAt + (column * n + i) * 4,
                            "material " + std::to_string(i) + ": " + columnNames[column] + " " +
                                std::to_string(value) + " is out of range, there are " +
                                count(static_cast<std::int64_t>(n), "materials"));
            }
        }
    }
}

void ShapeReader::checkMaterialUses() {
    const auto materials = static_cast<std::int64_t>(m_info.materials.size());
    for (const MaterialUse& use : m_materialUses) {
        // Unlike the links that go through optionalIndex, -1 is refused here: an IFL material has
        // to name a material.
        if (use.material < 0 || use.material >= materials) {
            // The cursors have moved on to the material list, so the section noted at reading time
            // is put back before the failure is raised.
            m_c32.setSection(use.section);
            m_c32.fail(use.at, use.what + " uses material " + std::to_string(use.material) +
                                   ", past the material list of " + count(materials, "materials"));
        }
    }
}

ReadResult<ShapeFileInfo> readShapeFile(std::span<const std::uint8_t> bytes) {
    ReadResult<ShapeFileInfo> result;
    // A FormatError from any step becomes the error text, and `file` is then left as it was
    // initialised, so no half-read shape gets out. Other exceptions pass through to the caller.
    try {
        result.file = ShapeReader(bytes).read();
    } catch (const FormatError& error) {
        result.error = error.what();
    }
    return result;
}

} // namespace kshinfo
