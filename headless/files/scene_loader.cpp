/*
 * Fills the host's scene from a parsed LWS scene. loadSceneFile reads the file and calls
 * loadScene, which runs a SceneLoader: it checks the whole description before changing anything,
 * copies the timing, creates the items in file order, then sets parents, curves, goals and servers
 * in a second pass. Two passes are needed because an item may name a parent or goal that comes
 * later in the file. An error during creation stops the load, and items made before it stay in the
 * scene.
 */
#include "headless/files/scene_loader.h"

#include "headless/lws/lws_lines.h"
#include "headless/lws/lws_paths.h"
#include "headless/lws/lws_reader.h"

#include <cmath>
#include <exception>
#include <numbers>
#include <set>
#include <unordered_map>

namespace headless::files {

namespace {

namespace fs = std::filesystem;

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// The scene's item lists are searched from end to end, so a load costs the
// square of the item count: scenes made in code are held to the file
// reader's cap too.
using lws::kMaxItems;

// Used for a bone's rest direction and for pivot rotations: 180 becomes pi. Motion keys do not
// pass through here.
Vec3 radians(const lws::Vec3& degrees) {
    return {degrees[0] * kRadiansPerDegree, degrees[1] * kRadiansPerDegree, degrees[2] * kRadiansPerDegree};
}

const char* kindName(lws::ItemKind kind) {
    switch (kind) {
    case lws::ItemKind::Object:
        return "object";
    case lws::ItemKind::Light:
        return "light";
    case lws::ItemKind::Camera:
        return "camera";
    case lws::ItemKind::Bone:
        return "bone";
    }
    return "item";
}

// Lives for one loadScene call. It holds references and a string view to the caller's arguments,
// which must stay alive until run() returns.
class SceneLoader {
public:
    SceneLoader(Host& host, const lws::Scene& file, std::string_view fileName, const fs::path& sceneFolder,
                const fs::path& contentFolder, Notes& notes)
        : m_Scene(host.scene()), m_File(file), m_FileName(fileName), m_SceneFolder(sceneFolder),
          m_ContentFolder(contentFolder), m_Notes(notes), m_Objects(host) {}

    // Problems come back as text, and exceptions from any step are turned into text as well,
    // prefixed with the file name but no line. Once an error is set, the remaining items are
    // skipped.
    std::string run() {
        std::string error;
        try {
            error = check();
            if (error.empty()) {
                setTiming();
                for (const lws::Item& item : m_File.items)
                    if (error.empty())
                        error = create(item);
                // The index stores pointers into the scene's lists, so it is built only after the
                // last item has been created.
                if (error.empty())
                    indexScene();
                for (const lws::Item& item : m_File.items)
                    if (error.empty())
                        relate(item);
            }
        } catch (const std::exception& e) {
            error = std::string(m_FileName) + ": " + e.what();
        }
        // Done on failure too, so the object loader's notes reach the caller either way, after the
        // notes on bones.
        m_Notes.insert(m_Notes.end(), m_Objects.notes().begin(), m_Objects.notes().end());
        return error;
    }

private:
    std::string at(const lws::Item& item, const std::string& what) const {
        return std::string(m_FileName) + ":" + std::to_string(item.span.first) + ": " + what;
    }

    // What the file's reader checks already, for scenes made any other way.
    std::string check() const {
        if (m_File.items.size() > kMaxItems)
            return std::string(m_FileName) + ": a scene of " + std::to_string(m_File.items.size()) +
                   " items is more than the headless host takes (" + std::to_string(kMaxItems) + ")";
        std::unordered_map<uint32_t, const lws::Item*> declared;
        for (const lws::Item& item : m_File.items) {
            const std::string self = std::string(kindName(item.kind)) + " " + lws::hexNumber(item.id);
            // The top four bits of an item number carry its kind: 0x40000001 >> 28 is 4, which
            // must equal the kind's enum value.
            if (item.id >> 28 != static_cast<uint32_t>(item.kind))
                return at(item, "item number " + lws::hexNumber(item.id) + " is not a " +
                                    kindName(item.kind) + "'s");
            if (!declared.emplace(item.id, &item).second)
                return at(item, "item number " + lws::hexNumber(item.id) + " is used twice");
            if (item.kind == lws::ItemKind::Bone) {
                // Looking the owner up while `declared` is still being filled means it must come
                // earlier in the file. create() depends on this, as it adds items in the same
                // order and a bone needs its object to be there.
                const auto owner = declared.find(item.owner);
                if (owner == declared.end() || owner->second->kind != lws::ItemKind::Object)
                    return at(item, self + ": its object " + lws::hexNumber(item.owner) +
                                        " is not in the scene before it");
            }
            if (item.kind == lws::ItemKind::Object && !item.null && item.path.empty())
                return at(item, self + " names no object file");
            for (const auto& channel : item.motion)
                if (channel && !ascending(*channel))
                    return at(item, self + ": key times must increase");
            if (item.dissolveEnvelope && !ascending(*item.dissolveEnvelope))
                return at(item, self + ": key times must increase");
        }
        // Parents and goals may point forward, so they are checked in a second loop, when all item
        // numbers are known.
        for (const lws::Item& item : m_File.items) {
            const std::string self = std::string(kindName(item.kind)) + " " + lws::hexNumber(item.id);
            for (const auto& [what, id] : {std::pair{"parent", item.parent}, std::pair{"goal", item.goal}})
                if (id != 0 && !declared.contains(id))
                    return at(item,
                              self + ": its " + what + " " + lws::hexNumber(id) + " is not in the scene");
        }
        // Each item is walked up from once: items met on the way are done.
        std::set<uint32_t> done;
        // Follows parents upwards and fails on meeting an item twice in one walk. With A under B
        // and B under A, the walk inserts A, then B, and the second A is refused. Reaching an item
        // in `done` ends the walk, since its ancestors are known to have no loop. at() cannot
        // fail, because the loop above has checked the parents.
        for (const lws::Item& item : m_File.items) {
            std::set<uint32_t> path;
            for (const lws::Item* i = &item; i != nullptr && !done.contains(i->id);
                 i = i->parent ? declared.at(i->parent) : nullptr) {
                if (!path.insert(i->id).second)
                    return at(*i, std::string(kindName(i->kind)) + " " + lws::hexNumber(i->id) +
                                      " is its own ancestor");
            }
            done.insert(path.begin(), path.end());
        }
        return {};
    }

    // Times must be finite and strictly increasing: 0, 0.5, 0.5 fails at the third key. An
    // envelope without keys passes.
    static bool ascending(const lws::Envelope& envelope) {
        for (size_t k = 0; k < envelope.keys.size(); ++k) {
            const double t = envelope.keys[k].time;
            if (!std::isfinite(t) || (k > 0 && !(t > envelope.keys[k - 1].time)))
                return false;
        }
        return true;
    }

    void setTiming() {
        Timing& t = m_Scene.timing;
        t.framesPerSecond = m_File.framesPerSecond;
        t.frameStart = m_File.firstFrame;
        t.frameEnd = m_File.lastFrame;
        t.previewStart = m_File.previewFirstFrame;
        t.previewEnd = m_File.previewLastFrame;
        t.previewStep = m_File.previewFrameStep;
        t.currentFrame = m_File.currentFrame;
        m_Scene.fileName = std::string(m_FileName);
        // The scene's name is the file name without folder and extension: "shots/a.lws" gives "a".
        m_Scene.name = fs::path(m_FileName).stem().string();
    }

    std::string create(const lws::Item& item) {
        // check() compares the file's numbers only with each other; this catches one that the
        // host's scene already uses.
        if (m_Scene.find(item.id) != nullptr)
            return at(item, "item number " + lws::hexNumber(item.id) + " is in use");
        switch (item.kind) {
        case lws::ItemKind::Object:
            return createObject(item);
        case lws::ItemKind::Light:
            m_Scene.addLight(item.name, item.id);
            return {};
        case lws::ItemKind::Camera:
            m_Scene.addCamera(item.name, item.id);
            return {};
        case lws::ItemKind::Bone:
            createBone(item);
            return {};
        }
        return {};
    }

    std::string createObject(const lws::Item& item) {
        if (item.null) {
            m_Scene.addObject(item.name, "", item.id);
            return {};
        }
        const lws::ResolvedPath found = lws::resolveObjectPath(item.path, m_SceneFolder, m_ContentFolder);
        if (!found.ok())
            return at(item, found.error);
        std::string error;
        // Layers count from 1 in the scene and from 0 in the request, so layer 3 is passed as 2,
        // and 0 or less as -1.
        ObjectRequest request{found.path, item.layer > 0 ? item.layer - 1 : -1, item.name, item.id};
        // The loader returns 0 for failure and explains it in `error`, which then gets the scene's
        // file name and line.
        if (m_Objects.load(request, error) == 0)
            return at(item, error);
        return {};
    }

    // The owner exists by now, with its geometry loaded, so the weight map can be looked for. A
    // missing map is only a note: the bone is kept, along with the map's name.
    void createBone(const lws::Item& item) {
        const LWItemID bone = m_Scene.addBone(item.owner, item.name, item.id);
        Item& b = m_Scene.item(bone);
        b.restPosition = item.restPosition;
        b.restRotation = radians(item.restDirection);
        b.restLength = item.restLength;
        b.weightMap = item.weightMap;
        b.active = item.active;
        if (item.weightMap.empty())
            return;
        for (const VMap& map : m_Scene.item(item.owner).geometry.vmaps)
            if (map.type == LWVMAP_WGHT && map.name == item.weightMap)
                return;
        m_Notes.push_back(
            at(item, "bone \"" + item.name + "\": its object has no weight map \"" + item.weightMap + "\""));
    }

    // The scene's lists are searched from end to end, so the relations are
    // set on the items and channels directly, found once through these.
    void indexScene() {
        // The pointers hold only while the lists stay as they are, so relate() and its helpers
        // must not add items or channels.
        for (Item& item : m_Scene.items)
            m_Items.emplace(item.id, &item);
        for (Channel& channel : m_Scene.channels)
            m_Channels.emplace(channel.envelope, &channel);
    }

    // The references were checked: no parent makes a loop.
    void relate(const lws::Item& from) {
        // Runs after indexScene(), and at() relies on create() having added the item under the
        // number from the file.
        Item& item = *m_Items.at(from.id);
        if (from.parent != 0)
            item.parent = from.parent;
        // An object's pivot is its layer's unless the scene moves it.
        if (from.pivot != lws::Vec3{})
            item.pivot = from.pivot;
        item.pivotRotation = radians(from.pivotRotation);
        // Adding c to the first index of each group needs the three components to be consecutive
        // in the motion array.
        for (int c = 0; c < 3; ++c) {
            setCurve(item.position[c], from.motion[lws::PositionX + c]);
            setCurve(item.rotation[c], from.motion[lws::Heading + c]);
            setCurve(item.scale[c], from.motion[lws::ScaleX + c]);
        }
        // Only objects have dissolve set here. An envelope takes precedence over a constant, and a
        // constant of 0 leaves the channel untouched.
        if (item.type == LWI_OBJECT) {
            if (from.dissolveEnvelope)
                setCurve(item.dissolve, from.dissolveEnvelope);
            else if (from.dissolve != 0.0)
                hold(item.dissolve, from.dissolve);
        }
        // The nine controllers are in the order position, rotation, scale, three each.
        const auto& c = from.controllers;
        item.positionControllers = {c[0], c[1], c[2]};
        item.rotationControllers = {c[3], c[4], c[5]};
        item.scaleControllers = {c[6], c[7], c[8]};
        item.goal = from.goal;
        if (from.goal != 0 && from.matchGoalOrientation)
            item.flags |= LWITEMF_GOAL_ORIENT;
        // A server receives just the class and name; the block's lines are not copied into the
        // item.
        for (const lws::PluginBlock& block : from.plugins) {
            Server server;
            server.className = block.className;
            server.name = block.server;
            item.servers.push_back(std::move(server));
        }
    }

    // A value set without a time, as Scene::setDissolve keeps it.
    void hold(LWEnvelopeID envelope, double value) {
        // Unlike setCurve(), this expects the channel to exist, and at() throws if it does not;
        // run() turns that into an error.
        Channel& channel = *m_Channels.at(envelope);
        channel.curve.keys = {EnvelopeKey{m_Scene.newHandle(), 0.0, value, LWENVSHAPE_LINEAR, {}}};
        channel.heldValue = true;
    }

    // An envelope without keys leaves the channel at its default.
    void setCurve(LWEnvelopeID envelope, const std::optional<lws::Envelope>& from) {
        const auto found = m_Channels.find(envelope);
        if (!from || from->keys.empty() || found == m_Channels.end())
            return;
        Channel& channel = *found->second;
        // A channel with keys no longer holds a bare value, so the mark is removed and the old
        // keys are dropped before the file's are added.
        channel.heldValue = false;
        channel.curve.keys.clear();
        for (const lws::Key& k : from->keys)
            channel.curve.keys.push_back(
                EnvelopeKey{m_Scene.newHandle(), k.time, k.value, k.shape, k.params});
        channel.curve.pre = from->pre;
        channel.curve.post = from->post;
    }

    Scene& m_Scene;
    const lws::Scene& m_File;
    std::string_view m_FileName;
    const fs::path& m_SceneFolder;
    const fs::path& m_ContentFolder;
    Notes& m_Notes;
    // One loader serves all objects of the scene, so its notes gather until run() collects them.
    ObjectLoader m_Objects;
    std::unordered_map<LWItemID, Item*> m_Items;
    std::unordered_map<LWEnvelopeID, Channel*> m_Channels;
};

} // namespace

std::string loadScene(Host& host, const lws::Scene& scene, std::string_view fileName,
                      const fs::path& sceneFolder, const fs::path& contentFolder, Notes& notes) {
    return SceneLoader(host, scene, fileName, sceneFolder, contentFolder, notes).run();
}

SceneLoad loadSceneFile(Host& host, const fs::path& path, const fs::path& contentFolder) {
    SceneLoad load;
    lws::ReadResult read = lws::readLwsFile(path);
    if (!read.ok()) {
        load.error = read.error;
        return load;
    }
    host.noteFileRead(path.string());
    // The reader's warnings go in first; loadScene appends to the same list, which keeps them at
    // the front.
    load.notes = read.scene->warnings;
    // A bare file name has no parent path, so object paths then start at the current folder.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    load.error = loadScene(host, *read.scene, path.string(), folder, contentFolder, load.notes);
    // The parsed scene is moved out only after loadScene has finished reading it, and only on
    // success; after an error `file` stays empty.
    if (load.ok())
        load.file = std::move(read.scene);
    return load;
}

} // namespace headless::files
