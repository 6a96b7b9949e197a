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
//
//     acquireHostServices(host.global());       // what an activation does
//     ... run module code ...
//     host.messages(), host.monitors(), host.commands()   // what it did
//
// The module keeps the service tables for its whole life, while a test
// process makes many hosts; so the tables are static and every call goes to
// the current host: the one constructed last, until it is destroyed (then
// there is none and every service answers nothing). A test that makes a new
// host must also reset the module's acquired services.
//
// Messages, monitor lines and commands are recorded, and can be echoed to a
// stream for the command-line tools.
#pragma once

#include "headless/scene.h"
#include "lw_services.h"

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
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
};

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

    // Services and answers.
    void hideService(const std::string& name) { hidden_.insert(name); }
    void showService(const std::string& name) { hidden_.erase(name); }
    bool hidden(const std::string& name) const { return hidden_.count(name) != 0; }
    void setSystemId(LWSystemID id) { systemId_ = id; } // default: a Layout id
    LWSystemID systemId() const { return systemId_; }
    void setOkCancelAnswer(bool ok) { okCancelAnswer_ = ok; }
    void setMonitorAbort(bool abort) { monitorAbort_ = abort; } // monitor steps answer "stop"
    void setEcho(std::ostream* echo) { echo_ = echo; }
    // Called after "GoToFrame" has moved the current frame.
    void setFrameListener(std::function<void(LWFrame)> listener) { frameListener_ = std::move(listener); }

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

private:
    friend struct HostAccess; // the service tables

    void echoMessage(const Message& m) const;

    Scene scene_;
    std::set<std::string> hidden_;
    LWSystemID systemId_ = 0x00012345u;
    bool okCancelAnswer_ = true;
    bool monitorAbort_ = false;
    std::ostream* echo_ = nullptr;
    std::function<void(LWFrame)> frameListener_;

    std::vector<std::string> lookups_;
    std::vector<Message> messages_;
    std::vector<MonitorRecord> monitors_;
    std::vector<CommandRecord> commands_;
    std::vector<LWItemID> selection_;
    std::vector<InstanceUpdate> instanceUpdates_;
    std::vector<Raster> rasters_;
    std::vector<std::unique_ptr<MeshAccess>> meshes_;
    std::vector<LWSurfaceID> surfaceList_; // storage of the last "byObject" answer
};

} // namespace headless
