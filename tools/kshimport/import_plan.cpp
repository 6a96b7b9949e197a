/*
 * Turns a shape and its sequence files into a plan: scene items, object files, exporter settings
 * and notes on what is lost. run takes the steps in a fixed order because each reads what earlier
 * ones filled: names, then details, object roles, the root node, items, object files, sequences
 * and last the records. Indices tie the parts together: m_Objects runs parallel to the shape's
 * objects, m_NodeItem leads from nodes to items, and this code adds items only at the end, so an
 * index stays valid. An Importer serves one run, since run moves the plan out.
 */
#include "import_plan.h"

#include "host_rotation.h"
#include "object_files.h"
#include "plan_support.h"
#include "sequence_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace kshimport {
namespace {

namespace lwo2 = headless::lwo2;
using kshinfo::Mesh;
using kshinfo::ShapeFileInfo;

constexpr std::uint32_t kBillboard = 0x80000000;
constexpr std::uint32_t kBillboardZ = 0xA0000000;
constexpr std::uint32_t kEncodedNormals = 0x10000000;
// The largest detail size that is a whole number of pixels in the settings.
constexpr float kMostPixels = 2147483520.0f;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A name as a file name: characters a file system may refuse become "_".
std::string fileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) {
        // isalnum is undefined for negative values, which a plain char above 127 can be, hence the
        // cast.
        const auto u = static_cast<unsigned char>(c);
        // The name "A/B:1" becomes "A_B_1". Two names can end up alike this way; objectPath keeps
        // their files apart.
        out += (std::isalnum(u) || c == '-' || c == '_' || c == '.' || c == ' ') ? c : '_';
    }
    // An empty name and the two folder names cannot name a file.
    if (out.empty() || out == "." || out == "..")
        out = "object";
    return out;
}

bool isNull(const Mesh& mesh) {
    return mesh.type == kshinfo::kMeshNull;
}

// Primitive is a collision box or cylinder: it becomes a collision type in the settings and gets
// neither an object item nor an object file. The other three get both.
enum class Role { Mesh, Collision, LineOfSight, Primitive };

// One object of the shape and what it becomes.
struct ShapeObject {
    Role role = Role::Mesh;
    std::string name;
    std::int32_t node = -1;
    // Filled by makeNodeItems; it stays -1 for a Primitive.
    std::int32_t item = -1;
};

class Importer {
public:
    Importer(const ShapeFileInfo& shape, std::string objectFolder)
        : m_Shape(shape), m_Folder(std::move(objectFolder)) {}

    Plan run(const std::vector<SequenceSource>& sequenceFiles, const std::string& outputName) {
        m_Plan.settings.outputName = outputName;
        cleanNames();
        classifyDetails();
        classifyObjects();
        findRootAndExtension();
        makeNodeItems();
        makeObjectFiles();
        applyRestVisibility();
        // Built after makeObjectFiles, with one entry for each shape object in order. A Primitive
        // contributes -1, so the positions still match the shape.
        std::vector<std::int32_t> objectItems;
        for (const ShapeObject& o : m_Objects)
            objectItems.push_back(o.item);
        SequenceImporter sequences(m_Shape, m_Names, m_NodeItem, objectItems, m_Plan.items, m_Plan.notes);
        m_Plan.lastFrame = sequences.importAll(sequenceFiles, m_Plan.settings.sequences);
        // Comes after the sequences because it replaces the record list with one built from the
        // final item list.
        saveObjectRecords();
        if (m_Shape.decals.size() > 0)
            note("the shape's " + std::to_string(m_Shape.decals.size()) +
                 " decals are not carried: the host's files have no place for them");
        if (m_Shape.counts.nodeOrientedScales > 0)
            note("oriented scale keys are not carried: the exporter does not make them");
        return std::move(m_Plan);
    }

private:
    const std::string& name(std::int32_t index) const { return m_Names[static_cast<std::size_t>(index)]; }

    // Adds one cleaned name for each original, duplicates included, so the shape's name indices
    // work on m_Names unchanged.
    void cleanNames() {
        for (const std::string& original : m_Shape.names)
            m_Names.push_back(cleanName(original, m_Plan.notes));
    }

    void note(const std::string& text) { m_Plan.notes.push_back(text); }

    // --- details -----------------------------------------------------------

    void classifyDetails() {
        for (const kshinfo::Detail& detail : m_Shape.details) {
            // A negative size marks a collision detail, which gets no level in the settings;
            // isCollisionDetail applies the same test.
            if (detail.size < 0)
                continue;
            DetailLevel level;
            // The exporter stores whole pixels; anything else the settings
            // cannot hold.
            if (std::isfinite(detail.size) && detail.size < kMostPixels) {
                // The cast drops the fraction, so 12.7 becomes 12. The check above keeps out NaN,
                // infinity and sizes too large for the integer, for which the cast would be
                // undefined.
                level.pixelSize = static_cast<std::int32_t>(detail.size);
            } else {
                note("detail " + name(detail.nameIndex) + ": its size " + std::to_string(detail.size) +
                     " is no pixel size; it becomes 0");
            }
            if (detail.subShapeIndex == -1) {
                // For a billboard detail this index is a packed word, read from the low bits up.
                // Unsigned, so the shifts bring in zeros. The word 0x108 gives 8 equator steps
                // (0x108 & 0x7F) and 2 polar steps (0x108 >> 7).
                const auto word = static_cast<std::uint32_t>(detail.objectDetailIndex);
                level.billboard = 1;
                level.equatorSteps = static_cast<std::int32_t>(word & 0x7F);
                level.polarSteps = static_cast<std::int32_t>((word >> 7) & 0x3F);
                // Six bits count in steps of 1/64, so a stored 32 gives 0.5 and the largest value,
                // 63, gives 0.984375.
                level.polarAngle = static_cast<float>((word >> 13) & 0x3F) / 64.0f;
                level.detailLevel = static_cast<std::int32_t>((word >> 19) & 0xF);
                const std::uint32_t texture = (word >> 23) & 0xFF;
                // Eight bits hold at most 255, so a size of 256 loses its only set bit and is
                // stored as 0.
                level.textureSize = texture == 0 ? 256 : static_cast<std::int32_t>(texture);
                if (texture == 0)
                    note("billboard detail " + name(detail.nameIndex) +
                         ": its texture size is stored as 0, which stands for 256 or 512; 256 is used");
                level.includePoles = (word >> 31) != 0;
            }
            m_Plan.settings.details.push_back(level);
            // The pointer difference is the detail's index in the shape. It is pushed together
            // with the level, so position d in m_VisibleDetails and in the settings means the same
            // level.
            m_VisibleDetails.push_back(static_cast<std::int32_t>(&detail - m_Shape.details.data()));
        }
        // With no visible detail the settings get one default level, while m_VisibleDetails stays
        // empty, so no mesh is matched to that level.
        if (m_Plan.settings.details.empty())
            m_Plan.settings.details.push_back({});
        if (m_Plan.settings.details.size() > 8) {
            note("the shape has " + std::to_string(m_Plan.settings.details.size()) +
                 " visible details; the exporter's settings hold 8, the rest are left out");
            // Both lists are cut alike to stay paired, which also bounds the d that
            // makeObjectFiles uses to index a record's per-level fields.
            m_Plan.settings.details.resize(8);
            m_VisibleDetails.resize(8);
        }
    }

    // The position of a mesh within its object is also its detail index. A position past the end
    // of the details counts as not collision.
    bool isCollisionDetail(std::size_t position) const {
        return position < m_Shape.details.size() && m_Shape.details[position].size < 0;
    }

    // --- objects -------------------------------------------------------------

    void classifyObjects() {
        for (const kshinfo::Object& object : m_Shape.objects) {
            ShapeObject o;
            o.name = name(object.nameIndex);
            o.node = object.nodeIndex;
            bool visibleGeometry = false, collisionGeometry = false, lineOfSight = false;
            for (std::int32_t m = 0; m < object.meshCount; ++m) {
                const Mesh& mesh = m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + m)];
                if (isNull(mesh))
                    continue;
                const auto position = static_cast<std::size_t>(m);
                if (isCollisionDetail(position)) {
                    collisionGeometry = true;
                    lineOfSight = startsWith(name(m_Shape.details[position].nameIndex), "LOS-");
                } else {
                    visibleGeometry = true;
                }
            }
            // Geometry and name must both point to collision; an object with just one of the two
            // stays a Mesh.
            const bool collisionName = startsWith(o.name, "Col") || startsWith(o.name, "LOSCol");
            if (collisionGeometry && collisionName) {
                o.role = lineOfSight ? Role::LineOfSight : Role::Collision;
                // The bare name "Col" overrides the role chosen above, while a longer one such as
                // "Col-1" keeps it.
                if (o.name == "Col")
                    o.role = Role::Primitive;
                if (visibleGeometry)
                    m_Plan.settings.collisionVisible = 1;
            }
            m_Objects.push_back(o);
        }
        for (const ShapeObject& o : m_Objects) {
            if (o.role == Role::Primitive) {
                // The pointer difference gives the object's index, which fits the shape's list
                // because the loop above pushed one entry for each shape object.
                const kshinfo::Object& object =
                    m_Shape.objects[static_cast<std::size_t>(&o - m_Objects.data())];
                const Mesh& mesh =
                    m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + object.meshCount - 1)];
                // A box has its eight corners; a cylinder has more.
                m_Plan.settings.collisionType = mesh.vertexCount == 8 ? 1 : 2;
                if (m_Plan.settings.collisionType == 2)
                    note("the collision cylinder is made again from the shape's bounds with the default "
                         "complexity 0.2");
            } else if (o.role != Role::Mesh && m_Plan.settings.collisionType == 0) {
                // A box or cylinder wins over 3 in either order: found earlier, it keeps this line
                // from running; found later, it overwrites the value.
                m_Plan.settings.collisionType = 3;
            }
        }
        // Several collision objects sharing one collision detail.
        std::int32_t collisionDetails = 0, collisionObjects = 0;
        // Each true condition adds 1. Details named "LOS-" and objects with the LineOfSight role
        // are left out, so the two counts compare plain collision alone.
        for (const kshinfo::Detail& detail : m_Shape.details)
            collisionDetails += detail.size < 0 && !startsWith(name(detail.nameIndex), "LOS-");
        for (const ShapeObject& o : m_Objects)
            collisionObjects += o.role == Role::Collision;
        if (collisionObjects > 1 && collisionDetails == 1)
            m_Plan.settings.combineCollisionMeshes = 1;
    }

    // "Root" is the node the exporter adds when meshes are not nodes or
    // the collision is a box or cylinder; the host has no item for it.
    void findRootAndExtension() {
        // Node 0 counts as the root only when it has no parent and its name matches without regard
        // to case. Otherwise m_Root stays -1 and each node gets an item.
        if (!m_Shape.nodes.empty() && lower(name(m_Shape.nodes[0].nameIndex)) == "root" &&
            m_Shape.nodes[0].parentIndex == -1) {
            m_Root = 0;
            // With a box or a cylinder the exporter adds "Root" anyway; a
            // mesh object on it says meshes were not nodes.
            const bool meshOnRoot = std::any_of(m_Objects.begin(), m_Objects.end(), [](const ShapeObject& o) {
                return o.role == Role::Mesh && o.node == 0;
            });
            if ((m_Plan.settings.collisionType != 1 && m_Plan.settings.collisionType != 2) || meshOnRoot)
                m_Plan.settings.exportMeshesAsNodes = 0;
        }
        for (const ShapeObject& o : m_Objects) {
            if (o.role != Role::Mesh || o.node < 0 || o.node == m_Root)
                continue;
            const std::string& node = name(m_Shape.nodes[static_cast<std::size_t>(o.node)].nameIndex);
            // An object "Hull" on node "Hull_n" gives the extension "_n". The first object whose
            // name starts its node's name decides for the whole shape, and equal names give an
            // empty extension.
            if (startsWith(node, o.name)) {
                m_Plan.settings.meshNodeExtension = node.substr(o.name.size());
                break;
            }
        }
    }

    // --- items -----------------------------------------------------------------

    std::int32_t addItem(Item item) {
        // Callers keep the returned index and no reference, because a later push_back may move the
        // items in memory.
        m_Plan.items.push_back(std::move(item));
        return static_cast<std::int32_t>(m_Plan.items.size()) - 1;
    }

    std::string objectPath(const std::string& objectName) {
        std::string base = fileNameOf(objectName);
        std::string candidate = base;
        // insert answers false for a name already taken, so the loop counts up until one is free.
        // Names are compared in lower case: after "Hull", an object "hull" gets "hull-2", and the
        // two cannot overwrite each other where a file system ignores case.
        for (int n = 2; !m_UsedFiles.insert(lower(candidate)).second; ++n)
            candidate = base + "-" + std::to_string(n);
        return m_Folder + "/" + candidate + ".lwo";
    }

    // The rest transform of a node in host axes and angles.
    void placeAtRest(Item& item, std::size_t node) const {
        item.restPosition = hostPoint(m_Shape.restTranslations[node]);
        item.restRotation = headingPitchBank(fromStored(m_Shape.restRotations[node]));
    }

    void makeNodeItems() {
        const std::size_t nodes = m_Shape.nodes.size();
        // Starts at -1, so the root, which gets no item, reads as "no parent" for its children.
        m_NodeItem.assign(nodes, -1);
        // Which node each object claims, and which nodes are bones of skins.
        std::vector<std::int32_t> objectOfNode(nodes, -1);
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            const ShapeObject& o = m_Objects[k];
            if (o.role == Role::Primitive || o.node < 0 || o.node == m_Root)
                continue;
            // The first object on a node claims it. A later one keeps item -1 here and is picked
            // up by the last loop of this method.
            if (objectOfNode[static_cast<std::size_t>(o.node)] == -1)
                objectOfNode[static_cast<std::size_t>(o.node)] = static_cast<std::int32_t>(k);
            else
                note("object " + o.name +
                     " shares its node with another object; it is placed as a child of it");
        }
        std::vector<std::int32_t> boneOwner(nodes, -1); // the object (shape index) whose skin names it
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            const kshinfo::Object& object = m_Shape.objects[k];
            for (std::int32_t m = 0; m < object.meshCount; ++m) {
                const Mesh& mesh = m_Shape.meshes[static_cast<std::size_t>(object.firstMesh + m)];
                if (mesh.type != kshinfo::kMeshSkin)
                    continue;
                // The first skin that names a bone owns it. Nodes claimed by an object are left
                // out because they become object items.
                for (std::int32_t bone : mesh.boneNodes)
                    if (bone != object.nodeIndex && boneOwner[static_cast<std::size_t>(bone)] == -1 &&
                        objectOfNode[static_cast<std::size_t>(bone)] == -1)
                        boneOwner[static_cast<std::size_t>(bone)] = static_cast<std::int32_t>(k);
            }
        }
        for (std::size_t n = 0; n < nodes; ++n) {
            if (static_cast<std::int32_t>(n) == m_Root)
                continue;
            const kshinfo::Node& node = m_Shape.nodes[n];
            Item item;
            item.name = name(node.nameIndex);
            placeAtRest(item, n);
            // The parent's item is read while the list is still being filled, so a parent has to
            // come before its children in the shape. A child of the root gets -1.
            if (node.parentIndex >= 0)
                item.parent = m_NodeItem[static_cast<std::size_t>(node.parentIndex)];
            if (objectOfNode[n] >= 0) {
                ShapeObject& o = m_Objects[static_cast<std::size_t>(objectOfNode[n])];
                item.kind = ItemKind::Object;
                if (o.role == Role::Mesh) {
                    item.name = o.name;
                } else {
                    // A collision object takes its node's name without the extension: with "_n",
                    // node "Col-1_n" gives "Col-1". The size test keeps a name that is nothing but
                    // the extension from becoming empty.
                    const std::string& ext = m_Plan.settings.meshNodeExtension;
                    const bool extended =
                        item.name.size() > ext.size() && !ext.empty() &&
                        item.name.compare(item.name.size() - ext.size(), ext.size(), ext) == 0;
                    item.name = extended ? item.name.substr(0, item.name.size() - ext.size()) : item.name;
                }
                item.file = objectPath(item.name);
                // Stored in the object as well as in m_NodeItem, since bones further down look up
                // their owner through the object.
                o.item = addItem(std::move(item));
                m_NodeItem[n] = o.item;
            } else if (boneOwner[n] >= 0) {
                item.kind = ItemKind::Bone;
                // Still -1 when the owner's own node has not been reached or its object is on no
                // node of its own; the item then falls back to a null.
                item.owner = m_Objects[static_cast<std::size_t>(boneOwner[n])].item;
                if (item.owner < 0) {
                    note("bone " + item.name + " comes before the object whose skin names it; it is a null");
                    item.kind = ItemKind::Null;
                } else if (item.parent < 0) {
                    item.parent = item.owner;
                    note("bone " + item.name + " has no parent node; it is placed below its object");
                }
                m_NodeItem[n] = addItem(std::move(item));
            } else {
                m_NodeItem[n] = addItem(std::move(item));
            }
        }
        // Objects on no node of their own: the exporter placed them in
        // shape space on "Root".
        for (ShapeObject& o : m_Objects) {
            // Left here are objects on no node, on the root, or on a node another object claimed.
            // Just the last kind gets a parent; the others keep the default placement.
            if (o.item >= 0 || o.role == Role::Primitive)
                continue;
            Item item;
            item.kind = ItemKind::Object;
            item.name = o.name;
            item.file = objectPath(o.name);
            if (o.node >= 0 && o.node != m_Root) {
                item.parent = m_NodeItem[static_cast<std::size_t>(o.node)];
            }
            o.item = addItem(std::move(item));
        }
    }

    void makeObjectFiles() {
        std::vector<bool> boneNodes;
        // One flag for each node, in node order. A bone that fell back to a null counts as no bone
        // here.
        for (std::int32_t item : m_NodeItem)
            boneNodes.push_back(item >= 0 &&
                                m_Plan.items[static_cast<std::size_t>(item)].kind == ItemKind::Bone);
        ObjectFileMaker maker(m_Shape, m_Names, std::move(boneNodes), m_Plan.notes);
        for (std::size_t k = 0; k < m_Objects.size(); ++k) {
            ShapeObject& o = m_Objects[k];
            if (o.role == Role::Primitive)
                continue;
            const kshinfo::Object& object = m_Shape.objects[k];
            SavedObject saved;
            saved.item = o.item;
            // Starts with no item at any level; the loop below fills in the levels at which the
            // object has geometry.
            saved.detailItem.fill(-1);
            // A copy: further levels add items.
            const std::string file = m_Plan.items[static_cast<std::size_t>(o.item)].file;
            // The host names the object after its file.
            if (const std::string& itemName = m_Plan.items[static_cast<std::size_t>(o.item)].name;
                std::filesystem::path(file).stem().string() != itemName)
                saved.kshName = itemName;
            // Answers null past the object's last mesh, so an object may have fewer meshes than
            // the shape has details.
            const auto meshAt = [&](std::size_t position) -> const Mesh* {
                if (position >= static_cast<std::size_t>(object.meshCount))
                    return nullptr;
                return &m_Shape.meshes[static_cast<std::size_t>(object.firstMesh) + position];
            };
            if (o.role != Role::Mesh) {
                saved.exportType = o.role == Role::LineOfSight ? 4 : 2;
                // Its geometry is at the collision detail; visible copies
                // come from the exporter again.
                const Mesh* mesh = nullptr;
                // This finds a mesh each time: classifyObjects gives a role other than Mesh just
                // to objects with a non-null mesh at a collision detail. The dereference below
                // depends on that.
                for (std::size_t position = 0; !mesh && meshAt(position); ++position)
                    if (isCollisionDetail(position) && !isNull(*meshAt(position)))
                        mesh = meshAt(position);
                m_Plan.objectFiles.push_back({file, maker.objectFile(*mesh, o.role == Role::LineOfSight)});
                m_Plan.settings.objects.push_back(saved);
                continue;
            }
            saved.exportType = 1;
            bool first = true;
            std::optional<std::int32_t> globalRotation;
            for (std::size_t d = 0; d < m_VisibleDetails.size(); ++d) {
                const Mesh* mesh = meshAt(static_cast<std::size_t>(m_VisibleDetails[d]));
                if (!mesh)
                    continue;
                // The wider mask is tested first and in full, because a mesh that has all of
                // kBillboardZ also passes the kBillboard test.
                const std::int32_t rotation = (mesh->flags & kBillboardZ) == kBillboardZ ? 2
                                              : (mesh->flags & kBillboard)               ? 1
                                                                                         : 0;
                // The first visible level sets the rotation for the whole object, even if its mesh
                // is null, since the flags are read before the null check.
                if (!globalRotation) {
                    globalRotation = rotation;
                    saved.globalRotation = rotation;
                    saved.encodedNormals = (mesh->flags & kEncodedNormals) != 0;
                } else if (rotation != *globalRotation) {
                    // Offset by one: rotation 0 is stored as 1 and rotation 2 as 3, so an override
                    // is never written as 0.
                    saved.detailRotation[d] = rotation + 1;
                }
                if (isNull(*mesh))
                    continue;
                if (first) {
                    // The first level with geometry uses the object's own item and file; later
                    // levels get an item each.
                    saved.detailItem[d] = o.item;
                    m_Plan.objectFiles.push_back({file, maker.objectFile(*mesh, true)});
                    first = false;
                    continue;
                }
                // A further level: an object of its own that only this
                // level shows.
                Item level;
                level.kind = ItemKind::Object;
                level.name = o.name + "-" +
                             name(m_Shape.details[static_cast<std::size_t>(m_VisibleDetails[d])].nameIndex);
                level.file = objectPath(level.name);
                // Copied first, because addItem is given the level by move and its file name is
                // gone afterwards.
                const std::string levelFile = level.file;
                const std::int32_t levelItem = addItem(std::move(level));
                // Remembered so that saveObjectRecords gives this item export type 0 and not 1.
                m_LevelItems.insert(levelItem);
                saved.detailItem[d] = levelItem;
                m_Plan.objectFiles.push_back({levelFile, maker.objectFile(*mesh, true)});
            }
            if (first) {
                note("object " + o.name + " has no geometry at any visible detail; its object file is empty");
                // The item already names this file, so an empty one is planned to go with it.
                m_Plan.objectFiles.push_back({file, {}});
            }
            m_Plan.settings.objects.push_back(saved);
        }
        // Runs after the loop, when the maker has been handed the meshes of all the planned files.
        if (!m_Plan.objectFiles.empty())
            maker.addUnusedMaterials(m_Plan.objectFiles.front().object);
    }

    void applyRestVisibility() {
        for (std::size_t k = 0; k < m_Objects.size() && k < m_Shape.objectStates.size(); ++k) {
            const ShapeObject& o = m_Objects[k];
            const float visibility = m_Shape.objectStates[k].visibility;
            // Dissolve is the reverse of visibility: 0.25 becomes a key of 0.75 at 0. A fully
            // visible object needs no key, and a Primitive has no item to put one on.
            if (o.item >= 0 && visibility != 1.0f)
                m_Plan.items[static_cast<std::size_t>(o.item)].dissolve.push_back({0, 1.0 - visibility});
        }
    }

    // Every object item of the scene gets its record, in scene order.
    void saveObjectRecords() {
        std::map<std::int32_t, SavedObject> made; // by item
        for (const SavedObject& record : m_Plan.settings.objects)
            made.emplace(record.item, record);
        std::vector<SavedObject> records;
        for (std::size_t i = 0; i < m_Plan.items.size(); ++i) {
            const Item& item = m_Plan.items[i];
            const auto index = static_cast<std::int32_t>(i);
            // Bones belong to an object and get no record of their own.
            if (item.kind == ItemKind::Bone)
                continue;
            // Records from makeObjectFiles are kept as they are; what follows makes one for nulls
            // and for further detail levels.
            if (const auto found = made.find(index); found != made.end()) {
                records.push_back(found->second);
                continue;
            }
            SavedObject record;
            record.item = index;
            record.detailItem.fill(-1);
            record.exportType = m_LevelItems.count(index) ? 0 : 1;
            // The scene's line may not keep a null's name as it is.
            if (item.kind == ItemKind::Null)
                record.kshName = item.name;
            records.push_back(record);
        }
        m_Plan.settings.objects = std::move(records);
    }

    const ShapeFileInfo& m_Shape;
    std::vector<std::string> m_Names; // the shape's names, fit for the scene's lines
    std::string m_Folder;
    Plan m_Plan;
    std::vector<ShapeObject> m_Objects;
    std::vector<std::int32_t> m_VisibleDetails; // shape detail index of each visible level
    std::vector<std::int32_t> m_NodeItem;       // item of each node, -1 for none
    std::set<std::int32_t> m_LevelItems;        // objects that only stand for a further detail level
    // File names already given out by objectPath, in lower case, without folder or extension.
    std::set<std::string> m_UsedFiles;
    // The node that gets no item, or -1 when the shape has no such root.
    std::int32_t m_Root = -1;
};

} // namespace

Plan planImport(const kshinfo::ShapeFileInfo& shape, const std::vector<SequenceSource>& sequenceFiles,
                const std::string& objectFolder, const std::string& outputName) {
    // The Importer lives for this one call, so the shape it refers to need not outlast it.
    return Importer(shape, objectFolder).run(sequenceFiles, outputName);
}

} // namespace kshimport
