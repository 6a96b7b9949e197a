// The service tables the module looks up by name, and the lookup itself.
// The tables are static, because the module keeps them for its whole life.
#include "headless/services/host_access.h"

#include <string>
#include <utility>

namespace headless {

namespace {

// Answers a request for a service by name with a pointer to a constant table of HostAccess
// functions, or to a bare function where the service is just one. The module receives lookup from
// Host::global and calls it with a name; lookup records the name, refuses hidden ones and then
// searches its list. The tables hold no host data, so they serve whichever host is current when a
// function is called. Their entries are matched to the struct's fields by position alone.
const LWMessageFuncs kMessages = {HostAccess::info, HostAccess::error, HostAccess::okCancel};

// The order must follow the fields of LWItemInfo. Neighbors such as parent and goal have the same
// signature, so swapping them would compile and give wrong answers.
const LWItemInfo kItemInfo = {
    HostAccess::first,  HostAccess::next,      HostAccess::firstChild, HostAccess::nextChild,
    HostAccess::parent, HostAccess::goal,      HostAccess::type,       HostAccess::name,
    HostAccess::param,  HostAccess::chanGroup, HostAccess::server,     HostAccess::controller,
    HostAccess::flags,
};

// The counts of points and polygons share a signature too, so the compiler cannot catch a swap
// here either.
const LWObjectInfo kObjectInfo = {HostAccess::filename, HostAccess::numPoints, HostAccess::numPolygons,
                                  HostAccess::dissolve, HostAccess::meshInfo,  HostAccess::boneSource};

const LWBoneInfo kBoneInfo = {HostAccess::restParam, HostAccess::restLength, HostAccess::weightMap};

const LWSceneInfo kSceneInfo = {HostAccess::sceneName, HostAccess::sceneFile, HostAccess::framesPerSecond,
                                HostAccess::frameStart, HostAccess::frameEnd};

const LWInterfaceInfo kInterfaceInfo = {HostAccess::previewStart, HostAccess::previewEnd,
                                        HostAccess::previewStep};

const LWTimeInfo kTimeInfo = {HostAccess::time, HostAccess::frame};

const LWChannelInfo kChannelInfo = {HostAccess::nextChannel,     HostAccess::channelName,
                                    HostAccess::channelParent,   HostAccess::channelType,
                                    HostAccess::channelEvaluate, HostAccess::channelEnvelope};

const LWEnvelopeFuncs kEnvelopes = {HostAccess::createEnvelope,   HostAccess::destroyEnvelope,
                                    HostAccess::evaluateEnvelope, HostAccess::createKey,
                                    HostAccess::setKeyShape,      HostAccess::setBehaviors};

const LWLMonFuncs kMonitor = {HostAccess::monitorCreate, HostAccess::monitorSetup,
                              HostAccess::monitorInit,   HostAccess::monitorStep,
                              HostAccess::monitorDone,   HostAccess::monitorDestroy};

const LWSurfaceFuncs kSurfaces = {HostAccess::surfaceFirst, HostAccess::surfaceNext,   HostAccess::byObject,
                                  HostAccess::surfaceName,  HostAccess::surfaceObject, HostAccess::getInt,
                                  HostAccess::getFlt,       HostAccess::getTex,        HostAccess::getImg};

const LWTextureFuncs kTextures = {HostAccess::firstLayer, HostAccess::nextLayer, HostAccess::layerType,
                                  HostAccess::getParam, HostAccess::evaluateUV};

const LWImageList kImages = {HostAccess::imageFirst, HostAccess::imageNext, HostAccess::imageName,
                             HostAccess::imageFile};

// vmapAt is missing on purpose of the signature: it returns a host record, not a type the module's
// table holds.
const LWSceneObjects kSceneObjects = {HostAccess::numVMaps, HostAccess::vmapName, HostAccess::vmapDim,
                                      HostAccess::vmapType};

const LWRasterFuncs kRaster = {HostAccess::rasterCreate, HostAccess::rasterDestroy, HostAccess::drawRGBPixel,
                               HostAccess::blitPanel};

const LWViewportInfo kViewports = {HostAccess::numViewports, HostAccess::viewType};

// Copied from the current host at every lookup, so that the pointer handed
// out stays valid after that host is gone.
LWSystemID g_systemId = 0;

// The cast drops const only to fit the void pointer. The tables are constant objects, so writing
// through the result would be undefined.
template <typename T> void* table(const T& t) {
    return const_cast<T*>(&t);
}

// Turning a function pointer into a void pointer is conditionally supported in C++, and the
// receiver must cast it back to the exact function type before calling.
template <typename F> void* function(F* f) {
    return reinterpret_cast<void*>(f);
}

} // namespace

void* HostAccess::lookup(const char* serviceName, int) {
    Host* h = host();
    if (h == nullptr || serviceName == nullptr) {
        return nullptr;
    }
    const std::string name = serviceName;
    // Recorded before any refusal, so the list also holds hidden and unknown names, and repeats a
    // name for each request.
    h->lookups_.push_back(name);
    // Comes before the system ID case, so that service can be hidden like the others.
    if (h->hidden(name)) {
        return nullptr;
    }
    if (name == LWSVC_SYSTEM_ID) {
        // All hosts share this one variable, so a lookup under a second host also changes what an
        // earlier pointer reads.
        g_systemId = h->systemId_;
        return &g_systemId;
    }
    // Built once, at the first lookup that gets this far. The pointers from Panels are therefore
    // fetched a single time and reused for later hosts.
    static const std::pair<const char*, void*> services[] = {
        {LWSVC_MESSAGES, table(kMessages)},
        {LWSVC_SURFACES, table(kSurfaces)},
        {LWSVC_TEXTURES, table(kTextures)},
        {LWSVC_IMAGES, table(kImages)},
        {LWSVC_RASTER, table(kRaster)},
        {LWSVC_INSTANCE_UPDATE, function(&HostAccess::instanceUpdate)},
        {LWSVC_ITEM_INFO, table(kItemInfo)},
        {LWSVC_SCENE_INFO, table(kSceneInfo)},
        {LWSVC_OBJECT_INFO, table(kObjectInfo)},
        {LWSVC_BONE_INFO, table(kBoneInfo)},
        {LWSVC_INTERFACE_INFO, table(kInterfaceInfo)},
        {LWSVC_MONITOR, table(kMonitor)},
        {LWSVC_TIME_INFO, table(kTimeInfo)},
        {LWSVC_CHANNEL_INFO, table(kChannelInfo)},
        {LWSVC_VIEWPORT_INFO, table(kViewports)},
        {LWSVC_ENVELOPES, table(kEnvelopes)},
        {LWSVC_COMMAND, function(&HostAccess::command)},
        {LWSVC_SCENE_OBJECTS, table(kSceneObjects)},
        {LWSVC_PANELS, Panels::panelServices()},
        {LWSVC_XPANELS, Panels::xpanelServices()},
    };
    for (const auto& [serviceName2, pointer] : services) {
        // The name is a std::string, so this compares the text and not the addresses.
        if (name == serviceName2) {
            return pointer;
        }
    }
    // An unknown service looks the same to the module as a hidden one.
    return nullptr;
}

GlobalFunc* Host::global() {
    // The pointer is the same for every host; lookup finds the current host when it is called.
    return &HostAccess::lookup;
}

} // namespace headless
