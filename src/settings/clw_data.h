#pragma once

#include "lw_types.h"
#include "settings/sequence_info.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kMaxDetailLevels = 32;

// Export choices for one scene object.
struct ObjectInfo {
    ::LWItemID LWItemID = 0;
    std::string LWName;
    std::string KSHName;
    std::int32_t ExportType = 0;
    std::int32_t GlobalRotation = 0;
    std::int32_t EncodedNormals = 0;
    std::array<::LWItemID, kMaxDetailLevels> DetailObject{};
    std::array<std::string, kMaxDetailLevels> DetailObjectFile;
    std::array<std::int32_t, kMaxDetailLevels> DetailRotation{};
};

// ExportType values.
inline constexpr std::int32_t kDoNotExport = 0;
inline constexpr std::int32_t kExportMeshOrNode = 1;
inline constexpr std::int32_t kExportCollisionMesh = 2;
inline constexpr std::int32_t kExportNodeOnly = 3;
inline constexpr std::int32_t kExportLOSCollisionMesh = 4;

// CollisionType values.
inline constexpr std::int32_t kCollisionNone = 0;
inline constexpr std::int32_t kCollisionBoundingBox = 1;
inline constexpr std::int32_t kCollisionBoundingCylinder = 2;
inline constexpr std::int32_t kCollisionUseMesh = 3;

// NodeType values.
inline constexpr std::int32_t kNodeNull = 0;
inline constexpr std::int32_t kNodeBone = 1;
inline constexpr std::int32_t kNodeMesh = 2;

struct NodeInfo {
    LWItemID ItemID = 0;
    std::string Name;
    std::int32_t Index = 0;
    std::string IndexText = "0";
    LWItemID ParentID = 0;
    std::string ParentName;
    std::int32_t ParentIndex = -1;
    std::array<float, 3> Position{};
    std::array<float, 3> Rotation{};
    std::int32_t NodeType = kNodeNull;
    LWItemID BoneOwner = 0;
    std::string WeightMap;
};

// The settings of one save set.
class CLWData {
public:
    virtual ~CLWData() = default;

    std::int32_t SelectedObject = 0;
    // Object records are owned through pointers: other plug-ins hand the host
    // references to their texts, which must survive the list growing.
    std::vector<std::unique_ptr<ObjectInfo>> ObjectInfoList;
    std::int32_t CollisionType = kCollisionNone;
    std::int32_t CollisionVisible = 0;
    float CollisionComplexity = 0.2f;
    std::int32_t ExportMaterials = 1;
    std::string KSHFileName;
    float ScaleFactor = 1.0f;
    std::int32_t MinPixelSize = 0;
    std::int32_t TotalLevelsOfDetail = 0;
    std::array<std::int32_t, kMaxDetailLevels> DetailPixelSize{};
    std::array<std::string, kMaxDetailLevels> DetailPixelSizeText = filled<std::string>("0");
    std::array<std::int32_t, kMaxDetailLevels> DetailIsBillboard{};
    std::array<std::int32_t, kMaxDetailLevels> BillboardEquatorSteps = filled<std::int32_t>(10);
    std::array<std::int32_t, kMaxDetailLevels> BillboardPolarSteps = filled<std::int32_t>(2);
    std::array<float, kMaxDetailLevels> BillboardPolarAngle{};
    std::array<std::int32_t, kMaxDetailLevels> BillboardIncludePoles = filled<std::int32_t>(1);
    std::array<std::int32_t, kMaxDetailLevels> BillboardDetailLevel{};
    std::array<std::int32_t, kMaxDetailLevels> BillboardTextureSize = filled<std::int32_t>(64);
    std::vector<NodeInfo> NodeList;
    std::int32_t ExportMeshesAsNodes = 1;
    std::string MeshNodeExtension = "-node";
    std::int32_t NodeListUsers = 0;
    // The "Root" node's index in NodeList, -1 when the list has none; set
    // whenever the list is built and the one copy the export reads.
    std::int32_t RootNodeIndex = -1;
    std::int32_t ExportSequences = 0;
    SequenceInfoList SequenceList;
    std::int32_t CurrentDetailLevel = -1;
    // Working state: set while the shape builder runs, the only time the LOD
    // object replacement swaps an object's file.
    bool ExportingShape = false;
    std::string SaveSetName = "Default";
    bool Active = true;
    std::vector<LWSurfaceID> MaterialSurfaces;
    std::int32_t LoadedVersion = -1;

private:
    template <typename T> static std::array<T, kMaxDetailLevels> filled(const T& value) {
        std::array<T, kMaxDetailLevels> values;
        values.fill(value);
        return values;
    }
};

// Sets a level's pixel size together with its text.
// TotalLevelsOfDetail within what the detail arrays hold: 0 to
// kMaxDetailLevels - 1, that is 1 to 32 detail levels.
std::int32_t limitedTotalLevels(std::int32_t totalLevelsOfDetail);
// Rows of a list of the detail levels in use: none while there is only one
// level, else one per level, never more than the arrays hold.
int detailListRows(const CLWData& data);
void setDetailPixelSize(CLWData& data, int level, std::int32_t pixels);

// Working list of the shape builder: the host surface of each material.
void addMaterialSurface(CLWData& data, LWSurfaceID surface);
int materialSurfaceIndex(const CLWData& data, LWSurfaceID surface);
void clearMaterialSurfaces(CLWData& data);
