// The plug-in file as the host finds it: the descriptor, the ten servers in
// their order, what each activation answers for the versions and services it
// is given, and that the file exports the descriptor and nothing else.
#include "module_fixture.h"

#include "lw_custobj.h"
#include "lw_interface.h"
#include "lw_master.h"
#include "lw_motion.h"
#include "lw_objrep.h"
#include "lw_shader.h"

#include <array>
#include <cstdio>
#include <memory>
#include <set>

namespace {

struct ServerCase {
    const char* className;
    const char* name;
    int version;
};

const ServerCase kServers[] = {
    {"MasterHandler", "KestrelKSHExporter", 4},
    {"MasterInterface", "KestrelKSHExporter", 4},
    {"ShaderHandler", "KestrelKSH_MaterialAttributes", 4},
    {"ShaderInterface", "KestrelKSH_MaterialAttributes", 4},
    {"CustomObjHandler", "KestrelKSH_AnimSequence", 5},
    {"CustomObjInterface", "KestrelKSH_AnimSequence", 4},
    {"ItemMotionHandler", "KestrelKSH_IKChannelCreator", 4},
    {"ItemMotionInterface", "KestrelKSH_IKChannelCreator", 4},
    {"ObjReplacementHandler", "KestrelKSH_LODObjectReplacement", 4},
    {"ObjReplacementInterface", "KestrelKSH_LODObjectReplacement", 4},
};

// Room for the record of any class, zeroed as a host hands it over.
union AnyRecord {
    LWMasterHandler master;
    LWShaderHandler shader;
    LWCustomObjHandler customObject;
    LWItemMotionHandler motion;
    LWObjReplacementHandler replacement;
    LWInterface ui;
};

int activate(const headless::PluginFile& file, const ServerCase& s, int version) {
    AnyRecord record{};
    return file.activate(s.className, s.name, version, &record);
}

using ModuleDescriptorTest = ModuleTest;

TEST_F(ModuleDescriptorTest, TheDescriptorListsTheTenServersInOrder) {
    const headless::PluginFile& file = *host.plugins().front();
    const LWModuleDescriptor& d = file.descriptor();
    EXPECT_EQ(d.sysSync, 0x04121994u);
    EXPECT_EQ(d.sysVersion, 3u);
    EXPECT_EQ(d.sysMachine, 0x300u);
    EXPECT_EQ(file.serverData(), reinterpret_cast<void*>(4));
    ASSERT_EQ(file.servers().size(), std::size(kServers));
    for (size_t i = 0; i < std::size(kServers); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.servers()[i].className, kServers[i].className);
        EXPECT_EQ(file.servers()[i].name, kServers[i].name);
        // The exporter's master handler names the build it comes from.
        if (i == 0)
            EXPECT_FALSE(file.servers()[i].version.empty());
        else
            EXPECT_EQ(d.serverDefs[i].tagInfo, nullptr);
    }
    const LWServerRecord& end = d.serverDefs[std::size(kServers)];
    EXPECT_EQ(end.className, nullptr);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.activate, nullptr);
    // Shutting down leaves nothing behind to see; it must at least be safe.
    d.shutdown(file.serverData());
}

TEST_F(ModuleDescriptorTest, EveryServerTakesItsOwnVersionOnly) {
    const headless::PluginFile& file = *host.plugins().front();
    for (const ServerCase& s : kServers) {
        SCOPED_TRACE(std::string(s.className) + " " + s.name);
        EXPECT_EQ(activate(file, s, s.version - 1), AFUNC_BADVERSION);
        EXPECT_EQ(activate(file, s, s.version + 1), AFUNC_BADVERSION);
        EXPECT_EQ(activate(file, s, s.version), AFUNC_OK);
    }
}

TEST(ModuleServices, AMissingServiceFailsTheActivation) {
    struct Case {
        const char* className;
        const char* hidden;
    };
    std::vector<Case> cases;
    // Every activation acquires the host services, which need the messages.
    for (const ServerCase& s : kServers)
        cases.push_back({s.className, LWSVC_MESSAGES});
    cases.push_back({"MasterHandler", LWSVC_PANELS});
    cases.push_back({"MasterHandler", LWSVC_XPANELS});
    cases.push_back({"ShaderHandler", LWSVC_PANELS});
    cases.push_back({"ObjReplacementHandler", LWSVC_PANELS});
    cases.push_back({"CustomObjInterface", LWSVC_XPANELS});
    cases.push_back({"MasterHandler", LWSVC_COMMAND}); // Layout's services

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " without " + c.hidden);
        // The first acquisition's answer stays, so each case starts afresh.
        headless::Host host;
        host.hideService(c.hidden);
        ASSERT_TRUE(host.loadPlugin(KESTREL_MODULE_FILE));
        const headless::PluginFile& file = *host.plugins().front();
        for (const ServerCase& s : kServers) {
            if (std::string(s.className) == c.className) {
                EXPECT_EQ(activate(file, s, s.version), AFUNC_BADGLOBAL);
            }
        }
    }
}

TEST(ModuleServices, ServicesOnlySomeServersNeedMayBeMissingForTheOthers) {
    headless::Host host;
    host.hideService(LWSVC_PANELS);
    ASSERT_TRUE(host.loadPlugin(KESTREL_MODULE_FILE));
    EXPECT_EQ(activate(*host.plugins().front(), kServers[1], 4), AFUNC_OK); // the master's interface
    EXPECT_EQ(activate(*host.plugins().front(), kServers[4], 5), AFUNC_OK); // the custom object
}

// The toolchain adds no symbols of its own to the dynamic table of a file
// linked this way (no _init, _fini or runtime symbols), so the descriptor
// must be all there is.
TEST(ModuleSymbols, TheFileExportsTheDescriptorAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "the DLL's export table is checked by the build's objdump test";
#endif
    const std::string command =
        std::string("'") + KESTREL_NM + "' -D --defined-only '" + KESTREL_MODULE_FILE + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> nm(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(nm, nullptr);
    std::set<std::string> symbols;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), static_cast<int>(line.size()), nm.get()) != nullptr) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        symbols.insert(text.substr(text.rfind(' ') + 1));
    }
    EXPECT_EQ(pclose(nm.release()), 0);
    EXPECT_EQ(symbols, std::set<std::string>{"_mod_descrip"});
}

} // namespace
