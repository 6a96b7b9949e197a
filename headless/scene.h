// The headless host's scene: items with their hierarchy and motion, object
// geometry with vertex maps, surfaces with textures, images, channels and the
// scene's timing. Plain data with a few building functions that keep the
// handles consistent; tests may also change the data directly.
//
// Item numbers follow the scene-file convention, so that a scene read from a
// file keeps its references: objects 0x1000000n, lights 0x2000000n, cameras
// 0x3000000n (n counting from 0 per kind, in creation order) and bones
// 0x40000000 | boneIndex << 16 | ownerIndex, where boneIndex counts the bones
// of one object from 0 and ownerIndex is the owning object's n. Every other
// handle (surfaces, textures, layers, images, channel groups, channels,
// envelopes, keys, points, polygons, vertex maps) comes from one counter per
// scene starting at 1, so handles of different kinds never coincide.
//
// Building functions throw std::invalid_argument on a handle the scene does
// not know (a mistake in the test, never a host answer).
#pragma once

#include "headless/envelope.h"
#include "headless/geometry.h"
#include "headless/handlers.h"
#include "headless/motion_handlers.h"
#include "headless/surface_shader.h"
#include "lw_types.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace headless {

using Vec3 = std::array<double, 3>;

struct Server {
    std::string className; // "ItemMotionHandler", ...
    std::string name;
    std::shared_ptr<MotionInstance> motion; // none for a server the host has not registered
    // Set instead for the other item handler classes.
    std::shared_ptr<CustomObjectInstance> customObject{};
    std::shared_ptr<ReplacementInstance> replacement{};
};

// Every item kind uses the same record; fields of other kinds stay empty.
struct Item {
    LWItemID id = 0;
    LWItemType type = LWI_NONE;
    std::string name;
    LWItemID parent = 0;
    LWItemID goal = 0;
    unsigned int flags = 0;
    LWChanGroupID channelGroup = 0;

    Vec3 pivot{};
    Vec3 pivotRotation{};
    // The motion channels of the item's group, made with the item:
    // "Position.X" to "Scale.Z" and, for objects, "Dissolve".
    std::array<LWEnvelopeID, 3> position{};
    std::array<LWEnvelopeID, 3> rotation{}; // heading, pitch, bank (radians)
    std::array<LWEnvelopeID, 3> scale{};
    LWEnvelopeID dissolve = 0;
    // The rotation inverse kinematics gives at a frame, for the angles whose
    // controller is LWMC_IK (the headless host solves no IK of its own).
    std::map<LWFrame, Vec3> solvedRotations;
    std::array<int, 3> positionControllers{}; // LWMC_* per channel
    std::array<int, 3> rotationControllers{};
    std::array<int, 3> scaleControllers{};
    std::vector<Server> servers; // in application order

    // Objects: a null object is one without polygons.
    std::string fileName;
    Geometry geometry;
    LWItemID boneSource = 0; // 0: the object itself
    // The file an object replacement made the object show ("" for its own
    // geometry); its geometry is the scene's `objectFiles` entry.
    std::string replacedBy;

    // Bones.
    LWItemID owner = 0;
    Vec3 restPosition{};
    Vec3 restRotation{};
    double restLength = 1.0;
    std::string weightMap; // "" for none
    bool active = true;    // as a scene file's BoneActive; the services do not tell it
};

struct TextureLayer {
    LWTLayerID id = 0;
    int type = LWTLT_IMAGE;
    int projection = LWTXPROJ_PLANAR;
    int axis = 0; // 0 x, 1 y, 2 z
    Vec3 center{};
    Vec3 size{1.0, 1.0, 1.0};
    Vec3 rotation{}; // heading, pitch, bank (radians), as an item's
    // Repeats of the image per full turn: width for cylindrical and
    // spherical projections, height for spherical ones.
    double widthRepeats = 1.0;
    double heightRepeats = 1.0;
    LWImageID image = 0;
    std::string uvMap; // name of the "TXUV" map of a UV-projected layer
};

struct Texture {
    LWTextureID id = 0;
    std::vector<TextureLayer> layers;
};

struct Surface {
    LWSurfaceID id = 0;
    std::string name;
    std::string objectFile;                               // the object file the surface belongs to
    std::map<std::string, std::array<double, 3>> floats;  // "BaseColor", "Diffuse", ...
    std::map<std::string, int> ints;                      // "Sidedness", "Glow", ...
    std::map<std::string, LWTextureID> textures;          // channel -> texture
    std::map<std::string, LWImageID> images;              // "ReflectionImage", ...
    std::vector<std::shared_ptr<ShaderInstance>> shaders; // applied shaders, in application order
};

struct Image {
    LWImageID id = 0;
    std::string name;
    std::string fileName;
};

// A channel of a group, or a free envelope (group and channel 0).
struct Channel {
    LWChannelID id = 0;
    LWEnvelopeID envelope = 0;
    LWChanGroupID group = 0;
    std::string name;
    int type = LWET_FLOAT;
    Envelope curve;
    // Its one key stands for a value set without a time (setPosition and the
    // like, or the item's default), which the first timed key replaces.
    bool heldValue = false;
};

struct VMapName {
    LWVMapID id = 0;
    LWID type = 0;
    std::string name;
    int dimension = 0;
};

struct Timing {
    double framesPerSecond = 30.0;
    LWFrame frameStart = 1; // render range
    LWFrame frameEnd = 60;
    LWFrame previewStart = 0;
    LWFrame previewEnd = 60;
    LWFrame previewStep = 1;
    LWFrame currentFrame = 0;
};

class Scene {
public:
    std::string name = "Untitled";
    std::string fileName;
    Timing timing;
    EnvelopeRules envelopeRules; // how every envelope of the scene is evaluated

    std::vector<Item> items; // creation order, which is the host's order
    std::vector<Surface> surfaces;
    std::vector<Texture> textures;
    std::vector<Image> images;
    std::vector<Channel> channels;
    std::vector<VMapName> vmapNames; // every vertex map of the scene, first use first
    // Geometry of object files an object replacement may load, by file name.
    std::map<std::string, Geometry> objectFiles;
    // The scene's master handlers, in the order they were added.
    std::vector<std::shared_ptr<MasterInstance>> masters;

    // Items. A new item has no parent, except a bone, whose parent is its
    // owner; a bone's owner must be an object. `number` gives the item the
    // number a scene file gave it; 0 takes the next free one of its kind. A
    // number of another kind, or one in use, throws.
    LWItemID addObject(const std::string& name, const std::string& fileName = "", LWItemID number = 0);
    LWItemID addLight(const std::string& name, LWItemID number = 0);
    LWItemID addCamera(const std::string& name, LWItemID number = 0);
    LWItemID addBone(LWItemID owner, const std::string& name, LWItemID number = 0);

    Item& item(LWItemID id);
    const Item* find(LWItemID id) const;
    Item* find(LWItemID id);

    // 0 for none; a parent that would make a cycle is refused.
    void setParent(LWItemID item, LWItemID parent);

    // Motion, kept in the item's motion channels. A constant (which clears
    // the keys of those channels) is one key at time 0; keys are linear
    // between each other and hold their value outside (use `motion` for any
    // other shape or behaviour); the first key replaces a constant.
    void setPosition(LWItemID item, double x, double y, double z);
    void setRotation(LWItemID item, double heading, double pitch, double bank);
    void setScale(LWItemID item, double x, double y, double z);
    void setDissolve(LWItemID item, double dissolve);
    void keyPosition(LWItemID item, double time, double x, double y, double z);
    void keyRotation(LWItemID item, double time, double heading, double pitch, double bank);
    void keyScale(LWItemID item, double time, double x, double y, double z);
    void keyDissolve(LWItemID item, double time, double dissolve);
    void setPivot(LWItemID item, double x, double y, double z);
    void setPivotRotation(LWItemID item, double heading, double pitch, double bank);
    void setRest(LWItemID bone, const Vec3& position, const Vec3& rotation);

    // Geometry of an object.
    LWPntID addPoint(LWItemID object, float x, float y, float z);
    void setDeformed(LWItemID object, LWPntID point, float x, float y, float z);
    LWPolID addPolygon(LWItemID object, const std::vector<LWPntID>& points, const std::string& surface);
    // Values of a vertex map at a point (the map's dimension is that of its
    // first values), and a point's own value on one polygon.
    void setVMapValue(LWItemID object, LWID type, const std::string& name, LWPntID point,
                      const std::vector<float>& values);
    void setVMapPolygonValue(LWItemID object, LWID type, const std::string& name, LWPntID point,
                             LWPolID polygon, const std::vector<float>& values);
    LWVMapID vmapId(LWID type, const std::string& name) const; // 0 when no object has it

    // Surfaces start with the host's default channel values.
    LWSurfaceID addSurface(const std::string& name, const std::string& objectFile);
    Surface& surface(LWSurfaceID id);
    LWTextureID addTexture(LWSurfaceID surface, const std::string& channel);
    LWTLayerID addTextureLayer(LWTextureID texture, int type);
    TextureLayer& textureLayer(LWTLayerID id);
    LWImageID addImage(const std::string& fileName);
    Image& image(LWImageID id);

    // A channel of an item's group, or a free envelope for group 0.
    LWEnvelopeID addEnvelope(LWChanGroupID group, const std::string& name, int type);
    Channel* findChannel(LWChannelID id);
    Channel* findEnvelope(LWEnvelopeID id);
    bool removeEnvelope(LWEnvelopeID id);
    // The channel of that name in an item's group, nullptr when none.
    Channel* findItemChannel(LWItemID item, const std::string& name);

    // The envelope of a channel of the item's group ("Position.X",
    // "Rotation.H", "Dissolve", "KSHIK.H", ...) for a test to shape as it
    // likes; from then on the set and key functions above add to it as they
    // would to keys.
    Envelope& motion(LWItemID item, const std::string& channelName);
    // Adds a key (a new one gets `shape` and parameters 0) or sets the value
    // of the key already at that time; answers its handle.
    LWEnvKeyID addKey(LWEnvelopeID envelope, double time, double value, int shape = LWENVSHAPE_TCB);
    // False for an unknown key or shape.
    bool setKeyShape(LWEnvKeyID key, int shape, const std::array<double, 6>& params);
    double evaluateEnvelope(LWEnvelopeID envelope, double time) const; // 0 for none
    // The keyframed LWIP_POSITION, LWIP_ROTATION or LWIP_SCALING of an item;
    // a channel that is gone counts as 0, or as 1 for scale.
    Vec3 evaluateMotion(LWItemID item, LWItemParam param, double time) const;

    // Motion controllers (LWMC_*) of the three channels of LWIP_POSITION,
    // LWIP_ROTATION or LWIP_SCALING.
    void setControllers(LWItemID item, LWItemParam param, int first, int second, int third);
    // The IK goal an item reaches for (0 for none), and whether the item
    // takes the goal's orientation (LWITEMF_GOAL_ORIENT).
    void setGoal(LWItemID item, LWItemID goal, bool matchOrientation = false);
    // What IK solves for an item at a frame; it replaces the angles whose
    // controller is LWMC_IK when the host moves to that frame.
    void setSolvedRotation(LWItemID item, LWFrame frame, const Vec3& hpb);
    // The rotation `keyframed` (heading, pitch, bank) becomes once IK is
    // applied at a frame.
    Vec3 rotationAfterIK(LWItemID item, LWFrame frame, const Vec3& keyframed) const;

    // Where the item is in the scene: pivot point's world position (row 3),
    // and its right, up and forward axes (rows 0 to 2), at a time.
    std::array<Vec3, 4> worldFrame(LWItemID item, double time) const;

    double timeOf(LWFrame frame) const { return frame / timing.framesPerSecond; }

    uint32_t newHandle() { return ++lastHandle_; }

    // Geometry an object replacement reads instead of the object's own: a
    // file's entry in `objectFiles`, built like an object's.
    Geometry& objectFile(const std::string& fileName) { return objectFiles[fileName]; }
    LWPntID addPoint(Geometry& geometry, float x, float y, float z);
    LWPolID addPolygon(Geometry& geometry, const std::vector<LWPntID>& points, const std::string& surface);
    // What the host reads for an object: the replacing file's geometry, or
    // its own.
    Geometry& shownGeometry(Item& object);

    // Item changes as the host makes them, answering the pairs (old ID, new
    // ID; 0 for an item gone) of every item whose ID changed, in item order.
    // Removing an item removes an object's bones with it, gives its children
    // its parent and renumbers the items after it the way a scene file
    // numbers them. Changing IDs moves every reference at once; an unknown
    // item, or two items ending with one ID, throws.
    std::vector<std::pair<LWItemID, LWItemID>> removeItem(LWItemID item);
    void changeItemIDs(const std::vector<std::pair<LWItemID, LWItemID>>& changes);

private:
    LWItemID addItem(LWItemType type, LWItemID id, const std::string& name);
    // `number` when given (checked against the kind's top bits), else the
    // next free number counted by `counter`.
    LWItemID numbered(LWItemID number, uint32_t kind, uint32_t& counter);
    void addMotionChannels(Item& item);
    Channel& itemChannel(LWEnvelopeID envelope);
    Geometry& geometryOf(LWItemID object);
    VMap& vmapOf(LWItemID object, LWID type, const std::string& name, int dimension);

    // Positions of items by ID and of channels by envelope and by channel
    // ID, for the lookups the services make per point and per key. Hints
    // only: tests change the lists directly, so an entry is checked before it
    // is trusted and a miss falls back to searching the list.
    std::unordered_map<uint32_t, size_t> itemIndex_;
    std::unordered_map<uint32_t, size_t> envelopeIndex_;
    std::unordered_map<uint32_t, size_t> channelIndex_;
    uint32_t lastHandle_ = 0;
    uint32_t objectCount_ = 0;
    uint32_t lightCount_ = 0;
    uint32_t cameraCount_ = 0;
};

} // namespace headless
