// Loading plug-in files: a well-formed one, every way a file can be wrong,
// and servers whose activation fails.
#include "../../support/loaded_library.h"
#include "headless/host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using headless::Message;

// Flattens the messages to one string each so a test can compare them all at once. The separator
// appears only when there is a second line: "fake module" and "master created" become "fake module
// / master created".
std::vector<std::string> lines(const headless::Host& host) {
    std::vector<std::string> out;
    for (const Message& m : host.messages())
        out.push_back(m.line1 + (m.line2.empty() ? "" : " / " + m.line2));
    return out;
}

bool stillLoaded(const char* path) {
    return test_support::libraryLoaded(path);
}

TEST(PluginLoader, AWellFormedFileIsStartedAndItsServersRegistered) {
    {
        // The inner scope ends the host's life before the last check, which needs the file to have
        // been unloaded.
        headless::Host host;
        ASSERT_TRUE(host.loadPlugin(FAKE_GOOD));
        ASSERT_EQ(host.plugins().size(), 1u);
        const headless::PluginFile& file = *host.plugins().front();
        std::vector<std::string> servers;
        for (const headless::ServerInfo& s : file.servers())
            servers.push_back(s.className + " " + s.name);
        EXPECT_EQ(servers,
                  (std::vector<std::string>{"MasterHandler FakeMaster", "CustomObjHandler FakeObject",
                                            "MasterHandler FakeBroken", "FakeRenderHandler FakeOther"}));
        EXPECT_TRUE(file.offers("CustomObjHandler", "FakeObject"));
        // Class and name must match together: FakeMaster exists, but as a MasterHandler.
        EXPECT_FALSE(file.offers("CustomObjHandler", "FakeMaster"));
        // The file lists no such server, so the answer is -1 rather than a code from an activation
        // function.
        EXPECT_EQ(file.activate("CustomObjHandler", "Nobody", 5, nullptr), -1);

        // Each class is activated with its own version, and with what
        // startup answered: the fake refuses anything else.
        EXPECT_TRUE(host.addMaster("FakeMaster"));
        const LWItemID item = host.scene().addObject("Item");
        EXPECT_TRUE(host.runCommand("SelectItem 10000000"));
        EXPECT_TRUE(host.runCommand("ApplyServer CustomObjHandler FakeObject"));
        EXPECT_NE(host.itemServer(item, "CustomObjHandler", 0)->customObject, nullptr);
        EXPECT_TRUE(host.removeMaster(0));
        // The master is destroyed by removeMaster and so leaves a line here. The object's instance
        // is still alive at this point, so the list has no line for it.
        EXPECT_EQ(lines(host),
                  (std::vector<std::string>{"fake module / master created", "fake module / object created",
                                            "fake module / master destroyed"}));
        EXPECT_TRUE(stillLoaded(FAKE_GOOD));
    }
    EXPECT_FALSE(stillLoaded(FAKE_GOOD)) << "unloaded with the host";
}

TEST(PluginLoader, ShutdownRunsBeforeTheFileIsUnloaded) {
    // The file is loaded directly and not through loadPlugin, but a host must still exist, since
    // it records the services the module asks for. That record is also the evidence below, because
    // it outlives the module.
    headless::Host host;
    std::string error;
    auto file = headless::PluginFile::load(FAKE_GOOD, error);
    ASSERT_NE(file, nullptr) << error;
    LWMasterHandler record{};
    ASSERT_EQ(file->activate("MasterHandler", "FakeMaster", LWMASTER_VERSION, &record), AFUNC_OK);
    // The same server and record with a version one higher: the version alone causes the refusal.
    EXPECT_EQ(file->activate("MasterHandler", "FakeMaster", LWMASTER_VERSION + 1, &record), AFUNC_BADVERSION);
    // Dropping the only owner shuts the module down and unloads it. The module leaves its trace by
    // asking for a service named "fake module shutdown".
    file.reset();
    const auto& asked = host.lookups();
    EXPECT_NE(std::find(asked.begin(), asked.end(), "fake module shutdown"), asked.end());
}

TEST(PluginLoader, FilesThatAreNotPluginFilesAreRefused) {
    const std::filesystem::path text = std::filesystem::path(KESTREL_TEST_TMP) / "not_a_plugin.p";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before anything tries to load it.
    std::ofstream(text) << "not a shared object\n";
    const std::string missing = (std::filesystem::path(KESTREL_TEST_TMP) / "missing.p").string();
    struct Case {
        std::string path;
        // Only the start of the message. For the first two cases the system's own explanation
        // follows, and its wording depends on the platform.
        std::string error;
    };
    const Case cases[] = {
        {missing, "cannot load the plug-in file " + missing + ": "},
        {text.string(), "cannot load the plug-in file " + text.string() + ": "},
        {FAKE_NO_DESCRIPTOR,
         std::string(FAKE_NO_DESCRIPTOR) + " is not a plug-in file: it has no _mod_descrip"},
        {FAKE_BAD_SYNC, std::string(FAKE_BAD_SYNC) +
                            ": the module descriptor's synchronisation value 0x12345678 is not 0x04121994"},
        {FAKE_BAD_VERSION, std::string(FAKE_BAD_VERSION) +
                               ": the module is made for version 4 of the plug-in interface, not 3"},
        {FAKE_NO_START, std::string(FAKE_NO_START) + ": the module did not start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new host for each case, so the message count of 1 belongs to this file alone.
        headless::Host host;
        EXPECT_FALSE(host.loadPlugin(c.path));
        EXPECT_TRUE(host.plugins().empty());
        ASSERT_EQ(host.messages().size(), 1u);
        EXPECT_EQ(host.messages()[0].kind, Message::Kind::Error);
        EXPECT_EQ(host.messages()[0].line1.substr(0, c.error.size()), c.error);
        // Several of these files are real libraries that open and are refused only afterwards, so
        // a refusal has to unload them again.
        EXPECT_FALSE(stillLoaded(c.path.c_str()));
    }
}

TEST(PluginLoader, AServerThatCannotBeUsedIsReportedAndNothingIsAdded) {
    headless::Host host;
    ASSERT_TRUE(host.loadPlugin(FAKE_GOOD));
    host.scene().addObject("Item");
    // With an item selected, the ApplyServer below has no missing selection to fail on and gets as
    // far as the activation.
    ASSERT_TRUE(host.runCommand("SelectItem 10000000"));
    // FakeBroken is registered but fails when activated, while Nobody is not registered at all.
    // The two get different messages, and neither leaves a master in the scene.
    EXPECT_FALSE(host.addMaster("FakeBroken"));
    EXPECT_FALSE(host.addMaster("Nobody"));
    EXPECT_FALSE(host.runCommand("ApplyServer MasterHandler FakeBroken"));
    EXPECT_TRUE(host.scene().masters.empty());
    EXPECT_EQ(
        lines(host),
        (std::vector<std::string>{
            "The MasterHandler \"FakeBroken\" could not be activated: a service it needs is missing (2).",
            "No master handler \"Nobody\" is registered.",
            "The MasterHandler \"FakeBroken\" could not be activated: a service it needs is missing (2).",
        }));
    // A class the host does not use is listed but never registered.
    EXPECT_EQ(headless::Host::classVersion("FakeRenderHandler"), -1);
}

} // namespace
