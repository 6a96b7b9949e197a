// The service tables' functions: one static member per function a table
// holds, grouped by the file that defines them (one per service family).
// A friend of Host, since the answers come from its records. Every
// function asks the current host; with no current host, or for a handle
// the scene does not know, they answer nothing.
#pragma once

#include "headless/host.h"

namespace headless {

// Answers the module's service calls from the records of whichever host is current at that moment.
// The struct holds no data: its functions are static, so that their addresses can stand in the
// plain function tables of lookup.cpp. A call arrives through such a table and goes down the chain
// of helpers at the top, from host to scene to item to object or bone. Each helper passes null on,
// so a service function needs to check just the last result. The pointers these helpers return
// lead into the host's own records and are meant for use within one call.
struct HostAccess {
    static Host* host() { return Host::current(); }
    // The scene is a member of the host, so this pointer must not outlive that host.
    static Scene* scene() { return host() ? &host()->scene_ : nullptr; }
    // The result points into the scene's contiguous item list; mesh.cpp computes an item's
    // position from it. Adding or removing items can leave it dangling.
    static Item* item(LWItemID id) { return scene() ? scene()->find(id) : nullptr; }
    // A handle of another item type gives null, so asking an object question about a bone is
    // answered like an unknown handle.
    static Item* object(LWItemID id) {
        Item* i = item(id);
        return i && i->type == LWI_OBJECT ? i : nullptr;
    }
    static Item* bone(LWItemID id) {
        Item* i = item(id);
        return i && i->type == LWI_BONE ? i : nullptr;
    }
    // Strings from the module may be null, and building a std::string from null is undefined, so
    // they pass through here before they are stored.
    static const char* text(const char* s) { return s ? s : ""; }
    // An array parameter is a pointer, so this writes into the caller's storage, which must have
    // room for three values.
    static void copy(const Vec3& v, LWDVector out) {
        out[0] = v[0];
        out[1] = v[1];
        out[2] = v[2];
    }
    // The record of a handle in one of the host's lists of destroyable
    // records (monitors, rasters): none for handle 0 or a destroyed record.
    template <class Record, class Handle> static Record* live(std::vector<Record>& records, Handle id) {
        // Handle 0 means no record and is turned away before the search, whatever ids the list
        // holds.
        if (id == 0) {
            return nullptr;
        }
        // Destroyed records may still be in the list, so the id alone does not decide. The result
        // points into the vector, and adding a record may move it.
        for (Record& r : records) {
            if (r.id == id && !r.destroyed) {
                return &r;
            }
        }
        return nullptr;
    }

    // ==== interface.cpp
    // ---- "Info Messages 2"
    static void message(Message::Kind kind, const char* title, const char* line1, const char* line2);
    // Like error, this goes through message with a null title, which is stored as an empty one.
    static void info(const char* a, const char* b);
    static void error(const char* a, const char* b);
    // The question is recorded as a message before it is answered. A scripted answer goes before
    // the host's standing one, and without a host the result is 0, the same as a refusal.
    static int okCancel(const char* title, const char* a, const char* b);
    // ---- "LW Command Interface"
    static int command(const char* line);
    // ---- "Instance Update"
    static int instanceUpdate(const char* className, void* instance);
    // ---- "LW Viewport Info"
    static int numViewports();
    // The argument is ignored and the answer is 0; numViewports reports a single viewport while
    // there is a host.
    static int viewType(int);

    // ==== items.cpp
    // ---- "LW Item Info 3"
    static bool sameList(const Item& i, LWItemType type, LWItemID owner);
    // Starts a walk that next continues until it answers 0. The owner matters for bones alone.
    static LWItemID first(LWItemType type, LWItemID owner);
    static LWItemID next(LWItemID id);
    // The walk shared by firstChild and nextChild; it stands in no service table. Child 0 starts
    // at the head of the list, and parent 0 selects the items that have no parent.
    static LWItemID childAfter(LWItemID parent, LWItemID child);
    static LWItemID firstChild(LWItemID parent);
    static LWItemID nextChild(LWItemID parent, LWItemID child);
    static LWItemID parent(LWItemID id);
    static LWItemID goal(LWItemID id);
    static LWItemType type(LWItemID id);
    static const char* name(LWItemID id);
    // For an unknown item out is left untouched, while an unhandled parameter of a known item
    // still overwrites it.
    static void param(LWItemID id, LWItemParam which, LWTime t, LWDVector out);
    static LWChanGroupID chanGroup(LWItemID id);
    // The index counts from 1, and among the servers of the given class only.
    static const char* server(LWItemID id, const char* className, int index);
    static void controller(LWItemID id, LWItemParam which, int types[3]);
    static unsigned int flags(LWItemID id);
    // ---- "LW Object Info 4"
    static const char* filename(LWItemID id);
    // Counts the geometry the object shows at present, which its replacement handlers can change,
    // so the number need not stay the same between calls.
    static int numPoints(LWItemID id);
    static int numPolygons(LWItemID id);
    static double dissolve(LWItemID id, LWTime t);
    static LWItemID boneSource(LWItemID id);
    // ---- "LW Bone Info 3"
    static void restParam(LWItemID id, LWItemParam which, LWDVector out);
    static double restLength(LWItemID id);
    static const char* weightMap(LWItemID id);

    // ==== mesh.cpp
    // ---- "LW Object Info 4"'s meshes
    static LWMeshInfo* meshInfo(LWItemID id, int frozen);
    // Erases the mesh from the host's list, which owns it, so m and the data behind it are gone
    // afterwards. A null or unlisted m changes nothing.
    static void release(LWMeshInfo* m);

    // ==== scene_info.cpp
    // ---- scene, interface and time information
    static const Timing* timing();
    static const char* sceneName();
    static const char* sceneFile();
    static double framesPerSecond();
    static LWFrame frameStart();
    static LWFrame frameEnd();
    static LWFrame previewStart();
    static LWFrame previewEnd();
    static LWFrame previewStep();
    static LWTime time();
    static LWFrame frame();
    // ---- "Scene Objects 4"
    static const VMapName* vmapAt(LWID type, int index);
    static int numVMaps(LWID type);
    static const char* vmapName(LWID type, int index);
    static int vmapDim(LWID type, int index);
    static LWID vmapType(LWID type, int index);

    // ==== channels.cpp
    // ---- "Channel Info 2" and "Animation Envelopes"
    static LWChannelID nextChannel(LWChanGroupID group, LWChannelID previous);
    static Channel* channel(LWChannelID id);
    // Answers the channel record that carries the envelope, since the curve and its behaviors are
    // stored there.
    static Channel* envelope(LWEnvelopeID id);
    static const char* channelName(LWChannelID id);
    static LWChanGroupID channelParent(LWChannelID id);
    static int channelType(LWChannelID id);
    static double channelEvaluate(LWChannelID id, LWTime t);
    static LWEnvelopeID channelEnvelope(LWChannelID id);
    static LWEnvelopeID createEnvelope(LWChanGroupID group, const char* envName, int envType);
    static void destroyEnvelope(LWEnvelopeID id);
    static double evaluateEnvelope(LWEnvelopeID id, LWTime t);
    static LWEnvKeyID createKey(LWEnvelopeID id, LWTime t, double value);
    static int setKeyShape(LWEnvKeyID key, int shape, const double params[6]);
    static int setBehaviors(LWEnvelopeID id, int pre, int post);

    // ==== monitor.cpp
    // ---- "LWLMonFuncs"
    static MonitorRecord* monitor(LWMonitorID id);
    static LWMonitorID monitorCreate();
    static void monitorSetup(LWMonitorID id, const char* title, unsigned int flags, const char* history);
    static void monitorInit(LWMonitorID id, unsigned int total, const char* first);
    static int monitorStep(LWMonitorID id, unsigned int increment, const char* line);
    static void monitorDone(LWMonitorID id);
    static void monitorDestroy(LWMonitorID id);

    // ==== surfaces.cpp
    // ---- "Surface Functions 2"
    static Surface* surface(LWSurfaceID id);
    static LWSurfaceID surfaceFirst();
    static LWSurfaceID surfaceNext(LWSurfaceID id);
    static const LWSurfaceID* byObject(const char* file);
    static const char* surfaceName(LWSurfaceID id);
    static const char* surfaceObject(LWSurfaceID id);
    static int getInt(LWSurfaceID id, const char* channelName);
    static int getFlt(LWSurfaceID id, const char* channelName, double values[3]);
    static LWTextureID getTex(LWSurfaceID id, const char* channelName);
    static LWImageID getImg(LWSurfaceID id, const char* channelName);
    // ---- "Texture Functions 3"
    static Texture* texture(LWTextureID id);
    static TextureLayer* layer(LWTLayerID id);
    static LWTLayerID firstLayer(LWTextureID id);
    static LWTLayerID nextLayer(LWTextureID id, LWTLayerID previous);
    static int layerType(LWTLayerID id);
    static int getParam(LWTLayerID id, int tag, void* data);
    static int evaluateUV(LWTLayerID id, int, int objectAxis, const double objectPos[3], const double[3],
                          double uv[2]);
    // ---- "LW Image List 3"
    static Image* image(LWImageID id);
    static LWImageID imageFirst();
    static LWImageID imageNext(LWImageID id);
    static const char* imageName(LWImageID id);
    static const char* imageFile(LWImageID id, LWFrame);

    // ==== raster.cpp
    // ---- "RasterServices"
    static Raster* raster(LWRasterID id);
    static LWRasterID rasterCreate(int width, int height, int flags);
    static void rasterDestroy(LWRasterID id);
    static void drawRGBPixel(LWRasterID id, int x, int y, int red, int green, int blue);
    static void blitPanel(LWRasterID id, int sx, int sy, LWPanelID panel, int dx, int dy, int w, int h);

    // ==== lookup.cpp
    static void* lookup(const char* serviceName, int useMode);
};

} // namespace headless
