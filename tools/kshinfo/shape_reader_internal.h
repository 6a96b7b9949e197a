// The reader behind readShapeFile, shared by the files that read the parts
// of a shape file: the header, the records of the data block and the tail
// (shape_file_reader.cpp), and the meshes (shape_mesh_reader.cpp).
#pragma once

#include "byte_cursor.h"
#include "file_info.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kshinfo {

class ShapeReader {
public:
    explicit ShapeReader(std::span<const std::uint8_t> bytes)
        : m_bytes(bytes), m_file("file", bytes, 0), m_c32("32-bit area", {}, 0), m_c16("16-bit area", {}, 0),
          m_c8("8-bit area", {}, 0), m_tail("tail after the data block", {}, 0) {}

    ShapeFileInfo read();

private:
    // A material index found in the data block, checked once the material list
    // (which follows the sequences) has been read.
    struct MaterialUse {
        std::string_view section;
        std::size_t at;
        std::int64_t material;
        std::string what;
    };

    static std::string count(std::int64_t n, std::string_view what) { return countOf(n, what); }

    // What every part uses: the section named in errors, the guards, the
    // checks of indices and values, and points and quaternions.
    void enter(std::string_view section);
    void guard();
    static void expectGuard(ByteCursor& cursor, std::size_t width, std::uint32_t expected);
    void optionalIndex(std::size_t at, const std::string& owner, const std::string& field, std::int32_t value,
                       std::int64_t size, const std::string& listName);
    void index(std::size_t at, const std::string& owner, const std::string& field, std::int64_t value,
               std::int64_t size, const std::string& listName);
    void nameIndex(ByteCursor& cursor, std::size_t at, const std::string& owner, std::int32_t value);
    void finiteValue(std::size_t at, const std::string& owner, const std::string& what, float value) const;
    void finitePoint(std::size_t at, const std::string& owner, const std::string& what, const Point& p) const;
    void finitePoints(std::size_t at, const std::string& owner, const std::string& what,
                      const std::vector<Point>& points) const;
    Point readPoint();
    void readPoints(std::size_t n, std::vector<Point>& out);
    void readQuats(std::size_t n, std::vector<Quat16>& out);

    // The header and the records of the data block, in file order.
    void readHeader();
    void readCounts();
    void readBounds();
    void readNodes();
    void checkParentChains(std::size_t start);
    void readObjects();
    void readDecals();
    void readIflMaterials();
    void readSubShapes();
    void subShapeRange(std::size_t at, const std::string& owner, std::int32_t first, std::int32_t n,
                       std::int64_t size, const std::string& listName);
    void readNodeTransforms();
    void readScales();
    void readGround();
    void readObjectStates();
    void readDecalStates();
    void readTriggers();
    void readDetails();
    // Meshes, in shape_mesh_reader.cpp.
    void readMeshes();
    Mesh readMesh(std::size_t meshIndex);
    static std::int64_t triangles(const Primitive& primitive);
    void readSkin(Mesh& mesh, const std::string& owner);
    void readNames();
    void checkAreaEnds();

    // The tail after the data block.
    void readSequences();
    void readMaterials();
    void checkMaterialUses();

    std::span<const std::uint8_t> m_bytes;
    ByteCursor m_file;
    ByteCursor m_c32;
    ByteCursor m_c16;
    ByteCursor m_c8;
    ByteCursor m_tail;
    std::uint32_t m_guardCount = 0;
    std::vector<MaterialUse> m_materialUses;
    ShapeFileInfo m_info;
};

} // namespace kshinfo
