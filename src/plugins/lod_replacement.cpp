#include "plugins/lod_replacement.h"

#include "host/activation.h"
#include "host/services.h"
#include "lw_interface.h"
#include "lw_panels.h"
#include "plugins/item_instance.h"
#include "settings/object_list.h"
#include "settings/save_set_list.h"

#include <cstring>

namespace {

// The file of the level being exported, when the record names one.
const char* levelFile(const CLWData& settings, const ObjectInfo& record) {
    if (settings.CurrentDetailLevel < 0 || settings.CurrentDetailLevel >= kMaxDetailLevels)
        return nullptr;
    const std::string& file = record.DetailObjectFile[static_cast<size_t>(settings.CurrentDetailLevel)];
    return file.empty() ? nullptr : file.c_str();
}

const char* ownFile(LWItemID object) {
    const LWObjectInfo* objects = hostServices().objects;
    const char* file = objects ? objects->filename(object) : nullptr;
    return file != nullptr && file[0] != '\0' ? file : nullptr;
}

const char* describe(void*) {
    return kLODReplacementDescription;
}

// The access names the object even after the host renumbered it, which the
// instance (the object's ID when it was applied) does not follow.
void evaluate(void*, LWObjReplacementAccess* access) {
    if (access != nullptr)
        access->newFilename = lodReplacementFile(access->objectID, access->curFilename);
}

LWError options(void*) {
    if (const LWMessageFuncs* messages = hostServices().messages)
        messages->info(
            kLODReplacementDescription,
            "This plug-in is automatically added as needed for Level of Detail object replacement.");
    return nullptr;
}

} // namespace

const char* lodReplacementFile(LWItemID object, const char* current) {
    // Objects the exporter does not export, and every object outside an
    // export, keep whatever file they show.
    const CLWData* settings = moduleSaveSets().active();
    const ObjectInfo* record = settings ? objectRecord(*settings, object) : nullptr;
    if (record == nullptr || !settings->ExportingShape)
        return nullptr;
    const char* wanted = levelFile(*settings, *record);
    if (wanted == nullptr)
        wanted = ownFile(object);
    if (wanted == nullptr || (current != nullptr && std::strcmp(wanted, current) == 0))
        return nullptr;
    return wanted;
}

int activateLODReplacement(int version, GlobalFunc* global, void* local, void*) {
    if (int result = checkActivation(version, kLODReplacementVersion, global, local, {LWSVC_PANELS});
        result != AFUNC_OK)
        return result;
    auto& handler = *static_cast<LWObjReplacementHandler*>(local);
    handler.create = item_instance::create;
    handler.destroy = item_instance::destroy;
    handler.copy = item_instance::copy;
    handler.load = item_instance::load;
    handler.save = item_instance::save;
    handler.describe = describe;
    handler.evaluate = evaluate;
    return AFUNC_OK;
}

int activateLODReplacementInterface(int version, GlobalFunc* global, void* local, void*) {
    return activateOptionsInterface(version, kLODReplacementVersion, global, local, options);
}
