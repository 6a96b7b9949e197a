// Loading plug-in files, and registering their servers with the host.
#include "headless/plugin_file.h"

#include "headless/dynamic_library.h"
#include "headless/host.h"
#include "lw_custobj.h"
#include "lw_interface.h"
#include "lw_master.h"
#include "lw_motion.h"
#include "lw_objrep.h"
#include "lw_shader.h"

#include <cstdio>

namespace headless {

namespace {

std::string hex(uint32_t value) {
    // Ten characters and the terminating zero fit in the buffer: 255 gives 0x000000FF.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The text of a server's first tag of that kind; the list ends at a zero tag
// (looked at for a bounded number of entries, in case the file forgot it).
std::string tagText(const LWServerTagInfo* tags, uint32_t tag) {
    // The null and bound tests come before tags[i] is read. A matching entry without text is
    // passed over, so a later one of the same kind can still answer.
    for (int i = 0; tags != nullptr && i < 64 && tags[i].tag != 0; ++i)
        if (tags[i].tag == tag && tags[i].text != nullptr)
            return tags[i].text;
    return {};
}

} // namespace

std::unique_ptr<PluginFile> PluginFile::load(const std::string& path, std::string& error) {
    // The object holds the handle before the descriptor is checked, so a return after a failed
    // check closes the library through the destructor. The descriptor points into that library and
    // is valid only while it stays open.
    std::unique_ptr<PluginFile> file(new PluginFile);
    file->path_ = path;
    std::string reason;
    file->handle_ = openLibrary(path, reason);
    if (file->handle_ == nullptr) {
        error = "cannot load the plug-in file " + path + ": " + reason;
        return nullptr;
    }
    file->descriptor_ =
        static_cast<const LWModuleDescriptor*>(librarySymbol(file->handle_, LWMODULE_DESCRIPTOR));
    const LWModuleDescriptor* d = file->descriptor_;
    // Tested in this order so that the version is read only after the synchronisation value
    // matches, and startup runs only after both do.
    if (d == nullptr) {
        error = path + " is not a plug-in file: it has no " LWMODULE_DESCRIPTOR;
    } else if (d->sysSync != LWMODULE_SYNC) {
        error = path + ": the module descriptor's synchronisation value " + hex(d->sysSync) + " is not " +
                hex(LWMODULE_SYNC);
    } else if (d->sysVersion != LWMODULE_VERSION) {
        error = path + ": the module is made for version " + std::to_string(d->sysVersion) +
                " of the plug-in interface, not " + std::to_string(LWMODULE_VERSION);
    } else if (d->startup == nullptr || (file->serverData_ = d->startup()) == nullptr) {
        // A null answer from startup counts as failure, so a loaded file has a non-null
        // serverData_.
        error = path + ": the module did not start";
    } else {
        // The record list ends at a null className; a null name becomes an empty string.
        for (const LWServerRecord* s = d->serverDefs; s != nullptr && s->className != nullptr; ++s) {
            file->servers_.push_back(
                {s->className, s->name ? s->name : "", tagText(s->tagInfo, LWSRVTAG_VERSION)});
        }
        return file;
    }
    // Not started: nothing to shut down.
    file->descriptor_ = nullptr;
    return nullptr;
}

PluginFile::~PluginFile() {
    // The shutdown function lives in the library, so it must run before the library is closed.
    if (descriptor_ != nullptr && descriptor_->shutdown != nullptr) {
        descriptor_->shutdown(serverData_);
    }
    if (handle_ != nullptr) {
        closeLibrary(handle_);
    }
}

const LWServerRecord* PluginFile::record(const std::string& className, const std::string& name) const {
    // Needs the descriptor of a loaded file; the answer points into the library's own table.
    for (const LWServerRecord* s = descriptor_->serverDefs; s != nullptr && s->className != nullptr; ++s) {
        if (className == s->className && s->name != nullptr && name == s->name) {
            return s;
        }
    }
    return nullptr;
}

bool PluginFile::offers(const std::string& className, const std::string& name) const {
    return record(className, name) != nullptr;
}

int PluginFile::activate(const std::string& className, const std::string& name, int version,
                         void* local) const {
    // Also -1 when the record has no activate function; otherwise the result is whatever the
    // plug-in returns.
    const LWServerRecord* s = record(className, name);
    if (s == nullptr || s->activate == nullptr) {
        return -1;
    }
    return s->activate(version, Host::global(), local, serverData_);
}

// Handler classes have their own versions, while interface classes share LWINTERFACE_VERSION. A
// negative answer marks a class without an entry, which loadPlugin leaves unregistered.
int Host::classVersion(const std::string& className) {
    static const std::pair<const char*, int> versions[] = {
        {LWCLASS_MASTER_HANDLER, LWMASTER_VERSION},
        {LWCLASS_SHADER_HANDLER, LWSHADER_VERSION},
        {LWCLASS_CUSTOM_OBJ_HANDLER, LWCUSTOMOBJ_VERSION},
        {LWCLASS_ITEM_MOTION_HANDLER, LWITEMMOTION_VERSION},
        {LWCLASS_OBJ_REPLACEMENT_HANDLER, LWOBJREPLACEMENT_VERSION},
        {LWCLASS_MASTER_INTERFACE, LWINTERFACE_VERSION},
        {LWCLASS_SHADER_INTERFACE, LWINTERFACE_VERSION},
        {LWCLASS_CUSTOM_OBJ_INTERFACE, LWINTERFACE_VERSION},
        {LWCLASS_ITEM_MOTION_INTERFACE, LWINTERFACE_VERSION},
        {LWCLASS_OBJ_REPLACEMENT_INTERFACE, LWINTERFACE_VERSION},
    };
    for (const auto& [name, version] : versions) {
        if (className == name) {
            return version;
        }
    }
    return -1;
}

bool Host::loadPlugin(const std::string& path) {
    std::string error;
    std::unique_ptr<PluginFile> file = PluginFile::load(path, error);
    if (!file) {
        accepted(error.c_str());
        return false;
    }
    // Moving the unique_ptr does not move the PluginFile, so this pointer stays good when plugins_
    // grows. The registered callbacks keep it, so the file must stay in plugins_ for as long as
    // they can be called.
    const PluginFile* loaded = file.get();
    plugins_.push_back(std::move(file));
    for (const ServerInfo& s : loaded->servers()) {
        const int version = classVersion(s.className);
        if (version < 0) {
            continue; // a class this host does not use
        }
        registerServer(s.className, s.name, [loaded, s, version](void* record) {
            return loaded->activate(s.className, s.name, version, record);
        });
    }
    // Also true when none of the file's classes were registered.
    return true;
}

} // namespace headless
