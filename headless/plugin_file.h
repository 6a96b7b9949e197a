// A plug-in file loaded as the host loads one: opened with the system's
// dynamic loader, its module descriptor `_mod_descrip` read and checked, its
// module started; shut down and unloaded when the object goes.
//
//     std::string error;
//     auto file = headless::PluginFile::load("KestrelKSHExporter.p", error);
//     if (!file) ... error says why
//     file->servers();                                    // class and name, in list order
//     LWMasterHandler record{};
//     file->activate("MasterHandler", "KestrelKSHExporter", 4, &record);
//
// Host::loadPlugin does this and registers every server with the host.
#pragma once

#include "lw_module.h"

#include <memory>
#include <string>
#include <vector>

namespace headless {

struct ServerInfo {
    std::string className;
    std::string name;
    std::string version; // the text of its version tag, "" without one
};

class PluginFile {
public:
    // Null, with the reason in `error`, when the file cannot be opened, has
    // no descriptor, has a descriptor of another synchronisation value or
    // version, or its module does not start.
    static std::unique_ptr<PluginFile> load(const std::string& path, std::string& error);
    ~PluginFile();
    PluginFile(const PluginFile&) = delete;
    PluginFile& operator=(const PluginFile&) = delete;

    const std::string& path() const { return path_; }
    const LWModuleDescriptor& descriptor() const { return *descriptor_; }
    void* serverData() const { return serverData_; } // what startup answered
    const std::vector<ServerInfo>& servers() const { return servers_; }
    bool offers(const std::string& className, const std::string& name) const;

    // Runs a server's activation with the host's lookup and startup's
    // answer; -1 when the file has no such server.
    int activate(const std::string& className, const std::string& name, int version, void* record) const;

private:
    PluginFile() = default;
    const LWServerRecord* record(const std::string& className, const std::string& name) const;

    std::string path_;
    void* handle_ = nullptr;
    const LWModuleDescriptor* descriptor_ = nullptr;
    void* serverData_ = nullptr;
    std::vector<ServerInfo> servers_;
};

} // namespace headless
