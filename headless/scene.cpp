/*
 * Builds and edits a scene held in vectors of items, surfaces, textures, images and animation
 * channels, and works out where items stand in the world. The add methods hand out ids, which
 * later calls turn back into elements by searching, with a remembered position as a shortcut for
 * items and channels. References and pointers into these vectors can dangle once the vector grows
 * or loses an element, so ids are what to keep. An unknown id makes item, surface or image throw
 * std::invalid_argument, while the find methods answer null.
 */
#include "headless/scene.h"

#include "numeric/trig.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace headless {

namespace {

using Mat4 = std::array<double, 16>;

Mat4 identity() {
    Mat4 m{};
    m[0] = m[5] = m[10] = m[15] = 1.0;
    return m;
}

// Row-major, for row vectors: in product(a, b) a point goes through a first and b second. The sum
// goes into a separate matrix, so m = product(m, x) may reuse its input.
Mat4 product(const Mat4& a, const Mat4& b) {
    Mat4 out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a[i * 4 + k] * b[k * 4 + j];
            }
            out[i * 4 + j] = sum;
        }
    }
    return out;
}

Mat4 translation(const Vec3& v) {
    Mat4 m = identity();
    m[12] = v[0];
    m[13] = v[1];
    m[14] = v[2];
    return m;
}

Mat4 scaling(const Vec3& s) {
    Mat4 m = identity();
    m[0] = s[0];
    m[5] = s[1];
    m[10] = s[2];
    return m;
}

// The host's heading-pitch-bank rotation Rb Rp Rh for row vectors.
Mat4 rotation(const Vec3& hpb) {
    // Each of the first three rows is the image of one axis. With a heading of a quarter turn and
    // no pitch or bank, row 2 is (sh, 0, ch) = (1, 0, 0).
    const double ch = numeric::cos(hpb[0]), sh = numeric::sin(hpb[0]);
    const double cp = numeric::cos(hpb[1]), sp = numeric::sin(hpb[1]);
    const double cb = numeric::cos(hpb[2]), sb = numeric::sin(hpb[2]);
    Mat4 m = identity();
    m[0] = cb * ch + sb * sp * sh;
    m[1] = sb * cp;
    m[2] = -cb * sh + sb * sp * ch;
    m[4] = -sb * ch + cb * sp * sh;
    m[5] = cb * cp;
    m[6] = sb * sh + cb * sp * ch;
    m[8] = cp * sh;
    m[9] = -sp;
    m[10] = cp * ch;
    return m;
}

Mat4 localMatrix(const Scene& scene, const Item& item, double t) {
    // The steps apply from first to last: pivot to the origin, scaling, animated rotation, fixed
    // pivot rotation, position. Scaling and rotation must come between the two translations to act
    // about the pivot.
    Mat4 m = translation({-item.pivot[0], -item.pivot[1], -item.pivot[2]});
    m = product(m, scaling(scene.evaluateMotion(item.id, LWIP_SCALING, t)));
    m = product(m, rotation(scene.evaluateMotion(item.id, LWIP_ROTATION, t)));
    m = product(m, rotation(item.pivotRotation));
    return product(m, translation(scene.evaluateMotion(item.id, LWIP_POSITION, t)));
}

template <typename T, typename Id> T* findById(std::vector<T>& list, Id id) {
    if (id == 0) {
        return nullptr;
    }
    auto it = std::find_if(list.begin(), list.end(), [id](const T& x) { return x.id == id; });
    return it == list.end() ? nullptr : &*it;
}

template <typename T, typename Id> T& byId(std::vector<T>& list, Id id, const char* what) {
    if (T* found = findById(list, id)) {
        return *found;
    }
    throw std::invalid_argument(std::string("headless scene: unknown ") + what);
}

// The first element whose `key` is `id`, through `index` (see Scene's
// indexes): a trusted hint answers at once, else the list is searched and
// the hint mended.
template <typename T, typename Key>
T* findIndexed(std::vector<T>& list, std::unordered_map<uint32_t, size_t>& index, uint32_t id, Key key) {
    if (id == 0) {
        return nullptr;
    }
    auto hint = index.find(id);
    // A hint counts only if its position still exists and still holds the id, so erasing elements
    // can make it stale but not wrong. A stored position of 5 in a list shortened to 5 fails the
    // bound test and the search takes over.
    if (hint != index.end() && hint->second < list.size() && list[hint->second].*key == id) {
        return &list[hint->second];
    }
    auto it = std::find_if(list.begin(), list.end(), [id, key](const T& x) { return x.*key == id; });
    if (it == list.end()) {
        return nullptr;
    }
    index[id] = static_cast<size_t>(it - list.begin());
    return &*it;
}

void defaultChannels(Surface& s) {
    const double base = 200.0 / 255.0;
    s.floats = {
        {"BaseColor", {base, base, base}},
        {"Luminosity", {0.0, 0.0, 0.0}},
        {"Diffuse", {1.0, 0.0, 0.0}},
        {"Specularity", {0.0, 0.0, 0.0}},
        {"Reflectivity", {0.0, 0.0, 0.0}},
        {"Transparency", {0.0, 0.0, 0.0}},
        {"Translucency", {0.0, 0.0, 0.0}},
        {"IOR", {1.0, 0.0, 0.0}},
        {"Bump", {1.0, 0.0, 0.0}},
        {"Glossiness", {0.4, 0.0, 0.0}},
        {"DiffuseSharpness", {0.0, 0.0, 0.0}},
        {"SmoothingAngle", {0.0, 0.0, 0.0}},
        {"ReflectionSeamAngle", {0.0, 0.0, 0.0}},
        {"RefractionSeamAngle", {0.0, 0.0, 0.0}},
        {"ColorFilter", {0.0, 0.0, 0.0}},
        {"ColorHighlights", {0.0, 0.0, 0.0}},
        {"AdditiveTransparency", {0.0, 0.0, 0.0}},
        {"AlphaValue", {1.0, 0.0, 0.0}},
        {"GlowValue", {0.0, 0.0, 0.0}},
        {"LineColor", {0.0, 0.0, 0.0}},
        {"LineSize", {1.0, 0.0, 0.0}},
    };
    s.ints = {{"AlphaOptions", 0}, {"ReflectionOptions", 0}, {"RefractionOptions", 0}, {"Sidedness", 1},
              {"Glow", 0},         {"RenderOutlines", 0}};
}

} // namespace

LWItemID Scene::addItem(LWItemType type, LWItemID id, const std::string& itemName) {
    Item item;
    item.id = id;
    item.type = type;
    item.name = itemName;
    item.channelGroup = newHandle();
    // Stored first, because addEnvelope accepts a group only when an item in the list carries it.
    items.push_back(std::move(item));
    itemIndex_[id] = items.size() - 1;
    addMotionChannels(items.back());
    return id;
}

// An item number holds its kind in the top four bits and a count below. A given number must match
// the kind and be unused; zero asks for the next free one. For kind 2 and a counter at 5 that is
// 0x20000005, if free, and the counter moves to 6.
LWItemID Scene::numbered(LWItemID number, uint32_t kind, uint32_t& counter) {
    if (number != 0) {
        if (number >> 28 != kind) {
            throw std::invalid_argument("headless scene: item number of another kind");
        }
        if (find(number) != nullptr) {
            throw std::invalid_argument("headless scene: item number in use");
        }
        return number;
    }
    // Numbers a file gave may lie ahead of the count.
    while (find(kind << 28 | counter) != nullptr) {
        ++counter;
    }
    return kind << 28 | counter++;
}

LWItemID Scene::addObject(const std::string& itemName, const std::string& objectFile, LWItemID number) {
    const LWItemID id = addItem(LWI_OBJECT, numbered(number, 1, objectCount_), itemName);
    items.back().fileName = objectFile;
    return id;
}

LWItemID Scene::addLight(const std::string& itemName, LWItemID number) {
    return addItem(LWI_LIGHT, numbered(number, 2, lightCount_), itemName);
}

LWItemID Scene::addCamera(const std::string& itemName, LWItemID number) {
    return addItem(LWI_CAMERA, numbered(number, 3, cameraCount_), itemName);
}

LWItemID Scene::addBone(LWItemID owner, const std::string& itemName, LWItemID number) {
    // Not used after addItem below, which can move the items and leave this reference dangling.
    const Item& object = item(owner);
    if (object.type != LWI_OBJECT) {
        throw std::invalid_argument("headless scene: a bone's owner must be an object");
    }
    LWItemID id = number;
    if (id == 0) {
        // The count of items with this owner is only a starting guess; the loop moves past numbers
        // already taken.
        auto boneIndex = static_cast<uint32_t>(
            std::count_if(items.begin(), items.end(), [owner](const Item& i) { return i.owner == owner; }));
        const uint32_t ownerIndex = owner & 0x0FFFFFFFu;
        while (boneIndex <= 0xFFFu && find(0x40000000u | boneIndex << 16 | ownerIndex) != nullptr) {
            ++boneIndex;
        }
        if (boneIndex > 0xFFFu || ownerIndex > 0xFFFFu) {
            throw std::invalid_argument("headless scene: bone number out of range");
        }
        // Kind 4 in the top four bits, then 12 bits of bone index and 16 of owner index: index 1
        // under owner 0x10000002 gives 0x40010002. The range check above keeps the fields from
        // overlapping.
        id = 0x40000000u | boneIndex << 16 | ownerIndex;
    } else if (id >> 28 != 4) {
        throw std::invalid_argument("headless scene: item number of another kind");
    } else if (find(id) != nullptr) {
        throw std::invalid_argument("headless scene: item number in use");
    }
    addItem(LWI_BONE, id, itemName);
    items.back().owner = owner;
    // The bone starts as a direct child of its object; setParent can later hang it under another
    // bone while owner stays.
    items.back().parent = owner;
    return id;
}

Item& Scene::item(LWItemID id) {
    return byId(items, id, "item");
}

const Item* Scene::find(LWItemID id) const {
    // The shared lookup may mend itemIndex_, so even this const form can change the index.
    return const_cast<Scene*>(this)->find(id);
}

Item* Scene::find(LWItemID id) {
    return findIndexed(items, itemIndex_, id, &Item::id);
}

void Scene::setParent(LWItemID child, LWItemID parent) {
    Item& c = item(child);
    // Walks from the new parent up to the root, so an item cannot become its own parent either.
    // Parent 0 skips the walk and detaches the child. The link is written last, so a refused call
    // keeps the old parent. On a cycle, the parent walk in worldFrame would never end.
    for (LWItemID p = parent; p != 0; p = item(p).parent) {
        if (p == child) {
            throw std::invalid_argument("headless scene: parent would make a cycle");
        }
    }
    c.parent = parent;
}

void Scene::setPivot(LWItemID id, double x, double y, double z) {
    item(id).pivot = {x, y, z};
}

void Scene::setPivotRotation(LWItemID id, double h, double p, double b) {
    item(id).pivotRotation = {h, p, b};
}

void Scene::setRest(LWItemID bone, const Vec3& position, const Vec3& rotation) {
    Item& b = item(bone);
    b.restPosition = position;
    b.restRotation = rotation;
}

Geometry& Scene::geometryOf(LWItemID object) {
    Item& o = item(object);
    if (o.type != LWI_OBJECT) {
        throw std::invalid_argument("headless scene: geometry belongs to objects");
    }
    return o.geometry;
}

LWPntID Scene::addPoint(LWItemID object, float x, float y, float z) {
    Geometry& g = geometryOf(object);
    const LWPntID id = newHandle();
    // The deformed position starts equal to the original; setDeformed changes only the former.
    g.points.push_back(Point{id, {x, y, z}, {x, y, z}});
    return id;
}

void Scene::setDeformed(LWItemID object, LWPntID point, float x, float y, float z) {
    byId(geometryOf(object).points, point, "point").deformed = {x, y, z};
}

LWPolID Scene::addPolygon(LWItemID object, const std::vector<LWPntID>& points,
                          const std::string& surfaceName) {
    Geometry& g = geometryOf(object);
    // All points are checked before a handle is taken or the geometry touched, so an unknown point
    // leaves no partial polygon. An empty list passes this check.
    for (LWPntID p : points) {
        byId(g.points, p, "point");
    }
    const LWPolID id = newHandle();
    g.addPolygon(id, points, surfaceName);
    return id;
}

VMap& Scene::vmapOf(LWItemID object, LWID type, const std::string& mapName, int dimension) {
    Geometry& g = geometryOf(object);
    // The name is registered once per scene, while the values live in a VMap of each object. Two
    // objects using the same type and name share an id but hold two VMaps.
    if (vmapId(type, mapName) == 0) {
        vmapNames.push_back(VMapName{newHandle(), type, mapName, dimension});
    }
    for (VMap& m : g.vmaps) {
        if (m.type == type && m.name == mapName) {
            return m;
        }
    }
    // Dimension counts only for a new map or name: an existing map is returned whatever the caller
    // passes.
    g.vmaps.emplace_back(type, mapName, dimension);
    return g.vmaps.back();
}

void Scene::setVMapValue(LWItemID object, LWID type, const std::string& mapName, LWPntID point,
                         const std::vector<float>& values) {
    // The reference stays valid through the check below, which adds no map; its result is dropped
    // because only the throw matters.
    VMap& m = vmapOf(object, type, mapName, static_cast<int>(values.size()));
    byId(geometryOf(object).points, point, "point");
    m.set(point, values.data(), values.size());
}

void Scene::setVMapPolygonValue(LWItemID object, LWID type, const std::string& mapName, LWPntID point,
                                LWPolID polygon, const std::vector<float>& values) {
    VMap& m = vmapOf(object, type, mapName, static_cast<int>(values.size()));
    byId(geometryOf(object).points, point, "point");
    byId(geometryOf(object).polygons, polygon, "polygon");
    m.set(point, polygon, values.data(), values.size());
}

LWVMapID Scene::vmapId(LWID type, const std::string& mapName) const {
    for (const VMapName& v : vmapNames) {
        if (v.type == type && v.name == mapName) {
            return v.id;
        }
    }
    return 0;
}

LWSurfaceID Scene::addSurface(const std::string& surfaceName, const std::string& objectFile) {
    Surface s;
    s.id = newHandle();
    s.name = surfaceName;
    s.objectFile = objectFile;
    defaultChannels(s);
    surfaces.push_back(std::move(s));
    return surfaces.back().id;
}

Surface& Scene::surface(LWSurfaceID id) {
    return byId(surfaces, id, "surface");
}

LWTextureID Scene::addTexture(LWSurfaceID surfaceId, const std::string& channel) {
    Surface& s = surface(surfaceId);
    const LWTextureID id = newHandle();
    textures.push_back(Texture{id, {}});
    // A second texture on the same channel replaces this link, while the earlier one stays in
    // textures.
    s.textures[channel] = id;
    return id;
}

LWTLayerID Scene::addTextureLayer(LWTextureID texture, int type) {
    Texture& t = byId(textures, texture, "texture");
    TextureLayer layer;
    layer.id = newHandle();
    layer.type = type;
    t.layers.push_back(layer);
    return layer.id;
}

TextureLayer& Scene::textureLayer(LWTLayerID id) {
    for (Texture& t : textures) {
        if (TextureLayer* layer = findById(t.layers, id)) {
            return *layer;
        }
    }
    throw std::invalid_argument("headless scene: unknown texture layer");
}

LWImageID Scene::addImage(const std::string& imageFile) {
    // The name starts after the last slash, backslash or colon: pics/wood.tga gives wood.tga.
    // Without a separator the whole string serves, and a trailing one leaves the name empty.
    const auto slash = imageFile.find_last_of("/\\:");
    const LWImageID id = newHandle();
    images.push_back(
        Image{id, slash == std::string::npos ? imageFile : imageFile.substr(slash + 1), imageFile});
    return id;
}

Image& Scene::image(LWImageID id) {
    return byId(images, id, "image");
}

LWEnvelopeID Scene::addEnvelope(LWChanGroupID group, const std::string& channelName, int type) {
    Channel c;
    c.envelope = newHandle();
    // An envelope without a group gets an envelope handle but no channel id, so findEnvelope can
    // reach it and findChannel cannot. A group is checked before anything is stored.
    if (group != 0) {
        const bool known = std::any_of(items.begin(), items.end(),
                                       [group](const Item& i) { return i.channelGroup == group; });
        if (!known) {
            throw std::invalid_argument("headless scene: unknown channel group");
        }
        c.id = newHandle();
        c.group = group;
    }
    c.name = channelName;
    c.type = type;
    channels.push_back(std::move(c));
    // Known from the start, so that the first lookup of each does not search.
    envelopeIndex_[channels.back().envelope] = channels.size() - 1;
    if (channels.back().id != 0) {
        channelIndex_[channels.back().id] = channels.size() - 1;
    }
    return channels.back().envelope;
}

Channel* Scene::findChannel(LWChannelID id) {
    return findIndexed(channels, channelIndex_, id, &Channel::id);
}

Channel* Scene::findEnvelope(LWEnvelopeID id) {
    return findIndexed(channels, envelopeIndex_, id, &Channel::envelope);
}

bool Scene::removeEnvelope(LWEnvelopeID id) {
    auto it =
        std::find_if(channels.begin(), channels.end(), [id](const Channel& c) { return c.envelope == id; });
    if (id == 0 || it == channels.end()) {
        return false;
    }
    // Later channels move down one place and their hints go stale; findIndexed notices and
    // searches again. Pointers held to this or later channels are no longer valid.
    channels.erase(it);
    return true;
}

Channel* Scene::findItemChannel(LWItemID itemId, const std::string& channelName) {
    const Item* i = find(itemId);
    if (i == nullptr) {
        return nullptr;
    }
    for (Channel& c : channels) {
        if (c.group == i->channelGroup && c.name == channelName) {
            return &c;
        }
    }
    return nullptr;
}

std::array<Vec3, 4> Scene::worldFrame(LWItemID itemId, double time) const {
    const Item* i = find(itemId);
    if (i == nullptr) {
        // An unknown item gives four zero vectors, not an identity frame.
        return {};
    }
    Mat4 world = localMatrix(*this, *i, time);
    // Each parent's matrix is multiplied on the right, so the child's is applied first. The walk
    // ends at parent 0, for which find answers null.
    for (const Item* p = find(i->parent); p != nullptr; p = find(p->parent)) {
        world = product(world, localMatrix(*this, *p, time));
    }
    // The pivot point maps to the item's own origin, so its world position is
    // the translation row of the whole chain applied to the pivot.
    const Mat4 placed = product(translation(i->pivot), world);
    std::array<Vec3, 4> frame;
    // Rows 0 to 2 are the item's axes in world space, still carrying any scaling; row 3 is the
    // pivot's position. For an unparented item with pivot (1, 0, 0), position (5, 0, 0), no
    // rotation and unit scaling, world has (4, 0, 0) in that row and applying the pivot gives (5,
    // 0, 0).
    for (int row = 0; row < 4; ++row) {
        frame[row] = {placed[row * 4], placed[row * 4 + 1], placed[row * 4 + 2]};
    }
    return frame;
}

} // namespace headless
