#include "support/demo_scene.h"

#include "demo_files.h"
#include "headless/host.h"
#include "host/services.h"
#include "plugins/material_attributes.h"
#include "plugins/material_shader.h"
#include "settings/object_list.h"
#include "settings/sequence_info.h"
#include "settings/text.h"

namespace KestrelDemo {

namespace {

// The shader's activation as the host calls it: the module's services, then
// the instance callbacks.
int activateMaterialAttributes(void* handler) {
    if (acquireHostServices(headless::Host::global()) != AFUNC_OK)
        return AFUNC_BADGLOBAL;
    setMaterialAttributesCallbacks(*static_cast<LWShaderHandler*>(handler));
    return AFUNC_OK;
}

// The material attributes the artist attaches to a surface; null when the
// scene has no host to apply the shader.
CLWESData* attachMaterialAttributes(LWSurfaceID surface) {
    headless::Host* host = headless::Host::current();
    if (host == nullptr)
        return nullptr;
    host->registerShader(kMaterialAttributesServer, activateMaterialAttributes);
    if (!host->applySurfaceShader(surface, kMaterialAttributesServer))
        return nullptr;
    return static_cast<CLWESData*>(host->surfaceShader(surface, 0)->instance);
}

// The sequence repeats; half way through it fires trigger 1, and each cycle
// carries the ship one unit forward. The sail's image list plays along.
void addSailSequence(CLWData& data, const DemoItems& items) {
    data.ExportSequences = 1;
    SequenceInfo& seq = *sequenceAt(data.SequenceList, newSequence(data.SequenceList));
    setName(seq.Name, "sail");
    setStartFrame(seq, 0);
    setEndFrame(seq, 12);
    setFPS(seq, 30);
    seq.Cyclic = 1;
    addNode(seq, items.ship, kNodePosition | kNodeRotation);
    for (LWItemID turning : {items.hull, items.upper, items.lower})
        addNode(seq, turning, kNodeRotation);
    addObject(seq, items.arm, kObjectVisibility);
    addTrigger(seq, 1, 6, 1, 0);
    seq.UseGroundTransform = 1;
    seq.GroundTranslation = {0.0f, 0.0f, 1.0f};
    for (int i = 0; i < iflMaterialAttributesCount(); ++i)
        addIflMaterial(seq, iflMaterialAttributesAt(i)->MaterialKey);
}

} // namespace

DemoItems buildDemoScene(headless::Scene& scene) {
    DemoItems items = buildDemoItems(scene);
    if (CLWESData* attributes = attachMaterialAttributes(items.sail)) {
        attributes->TransparencyType = kSailTransparencyType;
        attributes->IsIFL = kSailIsIFL;
    }
    return items;
}

void configureDemoSaveSet(CLWData& data, const DemoItems& items, const std::string& output) {
    setPath(data.KSHFileName, output);
    data.TotalLevelsOfDetail = 2; // three levels
    setDetailPixelSize(data, 0, 128);
    setDetailPixelSize(data, 1, 48);
    setDetailPixelSize(data, 2, 16);
    data.DetailIsBillboard[2] = 1;
    data.MinPixelSize = 8;
    data.CollisionType = kCollisionUseMesh;

    for (LWItemID exported : {items.ship, items.hull, items.arm})
        if (ObjectInfo* record = objectRecord(data, exported))
            record->ExportType = kExportMeshOrNode;
    if (ObjectInfo* hull = objectRecord(data, items.hull)) {
        setName(hull->KSHName, "hull");
        hull->EncodedNormals = 1;
        hull->DetailObject[1] = items.hullLow;
    }
    if (ObjectInfo* arm = objectRecord(data, items.arm))
        arm->DetailRotation[1] = 2; // the far arm turns to face the camera
    if (ObjectInfo* keel = objectRecord(data, items.keel))
        keel->ExportType = kExportCollisionMesh;

    addSailSequence(data, items);
}

} // namespace KestrelDemo
