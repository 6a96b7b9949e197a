// Master handlers kept with the scene, the interfaces of handler classes,
// and who is told about item ID changes.
#include "headless/host.h"
#include "headless/state.h"

#include <gtest/gtest.h>

namespace {

// A master handler that writes down what the host does to it.
struct Probe {
    // Its address also serves as the instance pointer that create returns, so other functions can
    // recognise the instance by comparing with &events. Nothing is allocated, and destroy has
    // nothing to free.
    static inline std::vector<std::string> events;
    // When set, create fails with this text. Null lets it succeed.
    static inline const char* refusal = nullptr;
    // What useItems answers: LWITEM_ALL for every item, null for none, or a list of IDs closed by
    // 0.
    static inline const LWItemID* used = LWITEM_ALL;
    static inline int type = -1;

    // Only the low byte of each ID is printed, so 0x10000001 becoming 0x10000000 reads " 1>0". A
    // removal, whose new ID is 0, reads the same.
    static std::string ids(const LWItemID* list) {
        std::string out;
        for (; list[0] != 0; list += 2)
            out += " " + std::to_string(list[0] & 0xFF) + ">" + std::to_string(list[1] & 0xFF);
        return out;
    }

    static int activate(void* record) {
        auto& h = *static_cast<LWMasterHandler*>(record);
        // The type is read during activation, so the host must have filled it in before calling.
        type = h.type;
        h.create = [](void*, void* context, LWError* error) -> void* {
            // The event is noted before the refusal is looked at, so a refused create still
            // appears in the list.
            events.push_back(context ? "create with a context" : "create");
            *error = refusal;
            return refusal ? nullptr : &events;
        };
        h.destroy = [](void*) { events.push_back("destroy"); };
        h.load = [](void*, const LWLoadState* state) -> LWError {
            int32_t value = 0;
            state->readI4(state, &value, 1);
            events.push_back("load " + std::to_string(value));
            return nullptr;
        };
        h.save = [](void*, const LWSaveState* state) -> LWError {
            // Always 7, whatever was loaded, so the saved text shows that save ran and not that
            // data was carried over.
            const int32_t value = 7;
            state->writeI4(state, &value, 1);
            events.push_back("save");
            return nullptr;
        };
        h.useItems = [](void*) { return used; };
        h.changeID = [](void*, const LWItemID* list) { events.push_back("told" + ids(list)); };
        return AFUNC_OK;
    }

    static int activateInterface(void* record) {
        auto& ui = *static_cast<LWInterface*>(record);
        // The host has to set inst before activating the interface; this notes whether it is the
        // handler's own instance.
        events.push_back(ui.inst == &events ? "interface for the instance" : "interface for another");
        ui.options = [](void*) -> LWError {
            events.push_back("options");
            return nullptr;
        };
        return AFUNC_OK;
    }
};

class MastersTest : public ::testing::Test {
protected:
    MastersTest() {
        Probe::events.clear();
        Probe::refusal = nullptr;
        Probe::used = LWITEM_ALL;
        host.registerServer("MasterHandler", "Probe", Probe::activate);
        // Registered under the same name as the handler, because that name is what ties an
        // interface to it.
        host.registerServer("MasterInterface", "Probe", Probe::activateInterface);
        a = host.scene().addObject("A");
        b = host.scene().addObject("B");
    }

    headless::Host host;
    LWItemID a = 0, b = 0;
};

TEST_F(MastersTest, AMasterLivesWithTheSceneAndItsData) {
    // The length is given because the string holds zero bytes and would otherwise end after the
    // first byte. The low byte comes first, so these four read as 5.
    headless::LoadStream in(headless::Encoding::Binary, std::string("\x05\0\0\0", 4));
    ASSERT_TRUE(host.loadMaster("Probe", in.state()));
    EXPECT_EQ(Probe::type, LWMAST_SCENE);
    headless::SaveStream out(headless::Encoding::Text);
    EXPECT_TRUE(host.saveMaster(0, out.state()));
    EXPECT_EQ(out.bytes(), "7\n");
    // There is only one master, at index 0. No second "save" may appear in the events.
    EXPECT_FALSE(host.saveMaster(1, out.state()));

    Probe::refusal = "Not twice";
    // The refused master adds a "create" event but no "destroy", since no instance was made, and
    // the scene keeps its one master.
    EXPECT_FALSE(host.addMaster("Probe"));
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].kind, headless::Message::Kind::Error);
    EXPECT_EQ(host.messages()[0].line1, "Not twice");
    EXPECT_EQ(host.scene().masters.size(), 1u);

    EXPECT_TRUE(host.openMasterOptions(0));
    EXPECT_FALSE(host.openMasterOptions(1));
    EXPECT_TRUE(host.removeMaster(0));
    EXPECT_FALSE(host.removeMaster(0));
    EXPECT_EQ(Probe::events, (std::vector<std::string>{"create", "load 5", "save", "create",
                                                       "interface for the instance", "options", "destroy"}));
}

TEST_F(MastersTest, AnInterfaceIsFoundByItsHandlersClassAndName) {
    LWInterface ui{};
    EXPECT_EQ(host.activateInterface("MasterHandler", "Probe", &Probe::events, ui), AFUNC_OK);
    EXPECT_EQ(ui.inst, &Probe::events);
    EXPECT_NE(ui.options, nullptr);
    EXPECT_EQ(host.activateInterface("MasterHandler", "Other", nullptr, ui), -1);
    // The name is known, but only MasterInterface has an interface registered under it.
    EXPECT_EQ(host.activateInterface("CustomObjHandler", "Probe", nullptr, ui), -1);
    // "Master" is not the name of a handler class, so no interface class follows from it.
    EXPECT_EQ(host.activateInterface("Master", "Probe", nullptr, ui), -1);
}

TEST_F(MastersTest, MastersAreToldOfTheChangesTheyAskFor) {
    ASSERT_TRUE(host.addMaster("Probe"));
    const LWItemID onlyB[] = {b, 0};
    struct Case {
        const char* what;
        const LWItemID* used;
        std::vector<LWItemID> list;
        std::vector<std::string> told;
    };
    // In the first case a and b swap, and their low bytes 0 and 1 give "0>1 1>0". In the second
    // the list ends at once, yet the master is still called, with no pairs.
    const Case cases[] = {
        {"every item", LWITEM_ALL, {a, b, b, a}, {"told 0>1 1>0"}},
        {"a list that starts with its end", LWITEM_ALL, {0, 0, a, b}, {"told"}},
        {"items it uses", onlyB, {b, 0}, {"told 1>0"}},
        {"items it does not use", onlyB, {a, 0}, {}},
        {"no items", nullptr, {a, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe::events.clear();
        Probe::used = c.used;
        // One master serves all the cases, so the host has to ask useItems again at each report to
        // notice that the answer changed.
        host.reportItemChanges(c.list);
        EXPECT_EQ(Probe::events, c.told);
    }
}

} // namespace
