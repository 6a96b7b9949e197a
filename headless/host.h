// The headless host: a real host for the module, in process.
//
//     headless::Host host;                      // becomes the current host
//     headless::Scene& scene = host.scene();
//     LWItemID body = scene.addObject("Body");  // 0x10000000
//     LWItemID thigh = scene.addBone(body, "Thigh");
//     scene.setRest(thigh, {0, 1, 0}, {0, 0.5, 0});
//     scene.item(thigh).weightMap = "thigh";
//     scene.setPosition(body, 1, 2, 3);
//     scene.keyRotation(body, 1.0, 0.5, 0, 0);  // heading 0.5 at one second
//     scene.setControllers(thigh, LWIP_ROTATION, LWMC_KEYFRAMES, LWMC_IK, LWMC_KEYFRAMES);
//     scene.setSolvedRotation(thigh, 12, {0, 0.7, 0}); // what IK makes of it at frame 12
//     host.registerServer("ItemMotionHandler", "Recorder", activation);
//     host.runCommand("SelectItem 40000000");
//     host.runCommand("ApplyServer ItemMotionHandler Recorder");
//     host.runCommand("GoToFrame 12");          // runs the handler, pitch 0.7
//
//     acquireHostServices(host.global());       // what an activation does
//     ... run module code ...
//     host.messages(), host.monitors(), host.commands()   // what it did
//
// or, as the real host runs the module, from its plug-in file:
//
//     host.loadPlugin("KestrelKSHExporter.p");  // every server registered
//     host.addMaster("KestrelKSHExporter");     // the scene's master handler
//     host.openMasterOptions(0);                // its interface's options
//     host.runCommand("ApplyServer CustomObjHandler KestrelKSH_AnimSequence");
//     host.drawCustomObjects(item, LWVIEW_TOP); // what it drew
//     host.removeItem(item);                    // told to every handler
//
// The module keeps the service tables for its whole life, while a test
// process makes many hosts; so the tables are static and every call goes to
// the current host: the one constructed last, until it is destroyed (then
// there is none and every service answers nothing). A test that makes a new
// host must also reset the module's acquired services (a module loaded from
// its plug-in file keeps its own, which go when the host unloads the file).
//
// Messages, monitor lines and commands are recorded, and can be echoed to a
// stream for the command-line tools.
#pragma once

#include "headless/panels/panels.h"
#include "headless/plugin_file.h"
#include "headless/scene.h"
#include "lw_interface.h"
#include "lw_services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace headless {

struct Message {
    enum class Kind { Info, Error, OkCancel };
    Kind kind = Kind::Info;
    std::string title; // okCancel only
    std::string line1;
    std::string line2;
};

struct MonitorStep {
    unsigned int increment = 0;
    std::string text;
};

// One monitor the module created, with everything done to it.
struct MonitorRecord {
    LWMonitorID id = 0;
    std::string title;
    unsigned int flags = 0;
    bool hasHistoryFile = false;
    unsigned int total = 0;
    std::string firstText;
    std::vector<MonitorStep> steps;
    bool setUp = false;
    bool initialised = false;
    bool done = false;
    bool destroyed = false;

    unsigned int position() const;          // sum of the increments
    std::vector<std::string> lines() const; // first text, then every step's text
};

struct CommandRecord {
    std::string text;
    bool ok = false;
};

struct InstanceUpdate {
    std::string className;
    void* instance = nullptr;
};

struct Blit {
    int srcX = 0, srcY = 0;
    LWPanelID panel = 0;
    int dstX = 0, dstY = 0, width = 0, height = 0;
};

struct Raster {
    LWRasterID id = 0;
    int width = 0, height = 0, flags = 0;
    std::vector<uint8_t> rgb; // width * height * 3, row 0 first
    bool destroyed = false;
    std::vector<Blit> blits;
};

// An LWMeshInfo handed out and not yet released.
struct MeshAccess {
    LWMeshInfo info{};
    LWItemID object = 0;
    LWVMapID selected = 0;
    size_t itemSlot = SIZE_MAX; // the object's position in the scene's items, when known
    // The selected map's type and name, and its position among the
    // object's maps when known.
    LWID selectedType = 0;
    std::string selectedName;
    size_t selectedSlot = SIZE_MAX;
    // Positions in the object's geometry by handle, built on first use for
    // geometry whose handles do not run consecutively.
    std::unordered_map<uint32_t, size_t> pointIndex;
    std::unordered_map<uint32_t, size_t> polygonIndex;
};

// A server's activation as "ApplyServer" runs it: it fills the handler
// record of the server's class (an LWItemMotionHandler for
// "ItemMotionHandler", an LWInterface for an interface class) and answers
// AFUNC_OK to accept.
using Activation = std::function<int(void* handler)>;

class Host {
public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static Host* current();
    void makeCurrent();

    // The lookup to hand to the module. Unknown and hidden names answer null.
    static GlobalFunc* global();

    Scene& scene() { return scene_; }
    const Scene& scene() const { return scene_; }
    // The panel toolkits, and the scripted user who works them (panels.h).
    Panels& panels() { return panels_; }
    const Panels& panels() const { return panels_; }

    // Services and answers.
    void hideService(const std::string& name) { hidden_.insert(name); }
    void showService(const std::string& name) { hidden_.erase(name); }
    bool hidden(const std::string& name) const { return hidden_.count(name) != 0; }
    void setSystemId(LWSystemID id) { systemId_ = id; } // default: a Layout id
    LWSystemID systemId() const { return systemId_; }
    void setOkCancelAnswer(bool ok) { okCancelAnswer_ = ok; }
    void setMonitorAbort(bool abort) { monitorAbort_ = abort; } // monitor steps answer "stop"
    void setEcho(std::ostream* echo) { echo_ = echo; }
    // Servers "ApplyServer" can apply, by class and name. A name nobody
    // registered is still applied, by name only: it has no instance and
    // never runs. Item handlers are "ItemMotionHandler", "CustomObjHandler"
    // and "ObjReplacementHandler"; "ShaderHandler" registers a shader (as
    // registerShader), "MasterHandler" a master (addMaster), and the
    // interface classes the interfaces of those. Other classes throw
    // std::invalid_argument.
    void registerServer(const std::string& className, const std::string& name, Activation activation);
    // Called after "GoToFrame" has moved the current frame and run the
    // item motion handlers.
    void setFrameListener(std::function<void(LWFrame)> listener) { frameListener_ = std::move(listener); }

    // Shaders on surfaces. A registered shader's activation fills an
    // LWShaderHandler; applying it to a surface calls its create with the
    // surface as context and keeps the instance with the surface until it is
    // removed or the scene goes. A surface's shaders count from 0 in the
    // order they were applied. Unknown surfaces throw std::invalid_argument,
    // as the scene's building functions do.
    void registerShader(const std::string& name, Activation activation);
    // False, and nothing applied, for a name nobody registered or when the
    // activation or create refuses.
    bool applySurfaceShader(LWSurfaceID surface, const std::string& name);
    bool removeSurfaceShader(LWSurfaceID surface, int index);
    ShaderInstance* surfaceShader(LWSurfaceID surface, int index); // nullptr when there is none
    // What the host does with applied shaders: copy one surface's onto
    // another's of the same server (its copy), and write or read one in a
    // scene file. False when a shader is not there or the handler answers an
    // error (recorded as an error message).
    bool copySurfaceShader(LWSurfaceID to, int toIndex, LWSurfaceID from, int fromIndex);
    bool saveSurfaceShader(LWSurfaceID surface, int index, const LWSaveState* state);
    bool loadSurfaceShader(LWSurfaceID surface, int index, const LWLoadState* state);

    // Plug-in files (plugin_file.h). Loading one starts its module and
    // registers each of its servers, activated with the version the host
    // speaks for the server's class (classVersion, -1 for a class it does not
    // use); the files are unloaded when the host goes, after every instance.
    // False, with the reason as an error message, for a file that cannot be
    // loaded or is not a plug-in file.
    bool loadPlugin(const std::string& path);
    const std::vector<std::unique_ptr<PluginFile>>& plugins() const { return plugins_; }
    static int classVersion(const std::string& className);

    // Master handlers, kept in the scene's `masters`. Adding one activates
    // its server and creates an instance: false, and none added, for a server
    // nobody registered or one whose activation refuses (an error message
    // says so), or when its create refuses (its error is the message).
    // Removing one destroys it, as clearing the scene does. Reading a scene
    // file adds its master and then hands it the stored data (loadMaster);
    // writing one hands each master a save state (saveMaster). False when a
    // master is not there or its handler answers an error.
    bool addMaster(const std::string& name);
    bool removeMaster(int index);
    MasterInstance* master(int index); // nullptr when there is none
    bool loadMaster(const std::string& name, const LWLoadState* state);
    bool saveMaster(int index, const LWSaveState* state);
    // The user opens a master's options: its interface ("MasterInterface"
    // of the same name) is activated for the instance and its options
    // callback run. False when there is no such master or interface, the
    // activation refuses or options answers an error.
    bool openMasterOptions(int index);
    // Activates the interface of a handler class and server name for an
    // instance, as the host does before it shows or runs it: `ui.inst` is
    // the instance, the rest is the activation's. Answers the activation's
    // result, or -1 when no such interface is registered.
    int activateInterface(const std::string& handlerClass, const std::string& name, void* instance,
                          LWInterface& ui);

    // Item handlers applied with "ApplyServer": the index-th server of a
    // class on an item, counting from 0 (nullptr when there is none), and
    // what the host does with them for the scene file and the user's copies.
    // False when a server is not there or its handler answers an error.
    Server* itemServer(LWItemID item, const std::string& className, int index);
    bool copyItemServer(const std::string& className, LWItemID to, int toIndex, LWItemID from, int fromIndex);
    bool saveItemServer(LWItemID item, const std::string& className, int index, const LWSaveState* state);
    bool loadItemServer(LWItemID item, const std::string& className, int index, const LWLoadState* state);

    // Custom objects: every custom object of an item drawn for a view at the
    // current frame (init, newTime, evaluate, cleanup), and what they drew.
    std::vector<Drawn> drawCustomObjects(LWItemID item, int view);
    // Object replacement: the object's replacement handlers evaluated, in
    // the order applied, as the mesh-info service does before it hands out
    // the object's geometry. A handler naming a file with geometry in the
    // scene's `objectFiles` makes the object show that file; naming the
    // object's own file brings its own geometry back; naming a file the
    // scene has no geometry for changes nothing. Answers the file the object
    // shows.
    std::string evaluateReplacements(LWItemID object);

    // Item changes (Scene::removeItem, changeItemIDs), and the list of pairs
    // they make told to every handler instance that asks (lw_handler.h).
    // reportItemChanges hands over a list as given, ending it with 0.
    std::vector<std::pair<LWItemID, LWItemID>> removeItem(LWItemID item);
    void changeItemIDs(const std::vector<std::pair<LWItemID, LWItemID>>& changes);
    void reportItemChanges(const std::vector<LWItemID>& ids);

    // Runs a command line as the command service does; answers success.
    bool runCommand(std::string_view command);

    // What the module did.
    const std::vector<std::string>& lookups() const { return lookups_; }
    const std::vector<Message>& messages() const { return messages_; }
    const std::vector<MonitorRecord>& monitors() const { return monitors_; }
    const std::vector<CommandRecord>& commands() const { return commands_; }
    const std::vector<LWItemID>& selection() const { return selection_; }
    const std::vector<InstanceUpdate>& instanceUpdates() const { return instanceUpdates_; }
    const std::vector<Raster>& rasters() const { return rasters_; }
    int openMeshInfos() const { return static_cast<int>(meshes_.size()); }
    void clearRecords();

    // The scene and object files the file loaders read, once each, in the
    // order first read: with the plug-in files, what an export depends on.
    void noteFileRead(const std::string& path);
    const std::vector<std::string>& filesRead() const { return filesRead_; }

private:
    friend struct HostAccess; // the service tables

    void echoMessage(const Message& m) const;
    // "ApplyServer" for one item: the server as applied, or false when its
    // activation or its create refuses.
    bool applyServer(LWItemID item, const std::string& className, const std::string& name, Server& applied);
    // "GoToFrame": the current frame, then the motion handlers of every item.
    void moveToFrame(LWFrame frame);
    // A handler's answer: true for none, else recorded as an error message.
    bool accepted(const char* error);
    // A handler's create for `context`, when it has one, keeping what it
    // made; until create has answered there is no instance to destroy.
    template <class Handler, class Context>
    bool createInstance(Handler& h, Context context, void*& instance) {
        if (h.create) {
            LWError error = nullptr;
            void* created = h.create(h.priv, context, &error);
            if (!accepted(error)) {
                h.destroy = nullptr;
                return false;
            }
            instance = created;
        }
        return true;
    }
    // "ApplyServer" for a custom object or an object replacement.
    bool applyItemHandler(LWItemID item, const Activation& activation, Server& applied);
    // The interface of a handler class ("ShaderHandler": "ShaderInterface").
    static std::string interfaceClass(const std::string& handlerClass);
    // Hands `list` (pairs without their ending 0) to every instance that
    // asks; after the scene changed, custom objects are asked under the ID
    // their item had.
    void tellItemChanges(std::vector<LWItemID> list, bool sceneChanged);

    // Declared first so that the files stay loaded until every instance of
    // their handlers is gone with the scene.
    std::vector<std::unique_ptr<PluginFile>> plugins_;

    Scene scene_;
    Panels panels_{scene_};
    std::set<std::string> hidden_;
    LWSystemID systemId_ = 0x00012345u;
    bool okCancelAnswer_ = true;
    bool monitorAbort_ = false;
    std::ostream* echo_ = nullptr;
    std::function<void(LWFrame)> frameListener_;
    std::map<std::pair<std::string, std::string>, Activation> servers_; // by class and name
    std::map<std::string, Activation> shaders_;                         // by name

    std::vector<std::string> lookups_;
    std::vector<Message> messages_;
    std::vector<MonitorRecord> monitors_;
    std::vector<CommandRecord> commands_;
    std::vector<LWItemID> selection_;
    std::vector<InstanceUpdate> instanceUpdates_;
    std::vector<Raster> rasters_;
    std::vector<std::string> filesRead_;
    std::vector<std::unique_ptr<MeshAccess>> meshes_;
    std::vector<LWSurfaceID> surfaceList_; // storage of the last "byObject" answer
};

} // namespace headless
