// The material attributes shader and the IK channel creator as the host
// finds them in the plug-in file: applied through the host's own paths, and
// their interfaces.
#include "module_fixture.h"

#include "lw_interface.h"
#include "plugins/material_attributes.h"
#include "ui/credits.h"

namespace {

using namespace headless::act;

// Runs both servers by the routes a user would take: the shader is applied to a surface and edited
// in its panel, and the motion handler is applied by command and evaluated by a frame change. Each
// test uses the handler first and its interface afterwards. The shader's interface works on the
// very instance the handler holds, so the panel's changes can be read from that instance. The host
// finds the servers by these names, so they must match the registered ones.
constexpr char kAttributes[] = "KestrelKSH_MaterialAttributes";
constexpr char kIKCreator[] = "KestrelKSH_IKChannelCreator";

using CompanionServersTest = ModuleTest;

TEST_F(CompanionServersTest, TheAttributesPanelWritesEachChangeIntoTheShader) {
    const LWSurfaceID surface = scene.addSurface("Hull", "hull.lwo");
    ASSERT_TRUE(host.applySurfaceShader(surface, kAttributes));
    headless::ShaderInstance& shader = *host.surfaceShader(surface, 0);
    // A reference to the live instance, not a copy, so the values checked after the panel closes
    // are the ones the shader holds.
    auto& attributes = *static_cast<CLWESData*>(shader.instance);
    EXPECT_EQ(attributes.Surface, surface);
    EXPECT_STREQ(shader.handler.describe(shader.instance), "KSH Exporter Material Attributes");
    // Set before the panel opens and left out of the script, so it shows that the panel starts
    // from the instance and writes an untouched choice back unchanged.
    attributes.TransparencyType = 1;

    LWInterface ui{};
    ASSERT_EQ(host.activateInterface("ShaderHandler", kAttributes, shader.instance, ui), AFUNC_OK);
    EXPECT_EQ(ui.panel, 0u);
    EXPECT_EQ(ui.command, nullptr);
    ASSERT_NE(ui.options, nullptr);
    // The script has to be queued first: the panel is blocking, so the options call returns only
    // once it has closed. Controls are addressed by their labels.
    host.panels().script({set("Don't generate mip maps", 1), set("Don't generate mip map borders", 1),
                          set("This is an IFL (animated) material", 1), set("Detail Image Scale:", 2.5),
                          set("Detail image uses environmental mapping", 1), ok()});
    const char* error = ui.options(ui.inst);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(host.panels().errors().empty()) << host.panels().errors().front();

    const headless::Panel& panel = *host.panels().panel(credits::kPanelTitle);
    EXPECT_EQ(panel.flags, PANF_BLOCKING);
    EXPECT_TRUE(panel.destroyed);
    std::vector<std::string> labels;
    for (const auto& c : panel.controls)
        labels.push_back(c->label);
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "KSH Material Attributes", "Transparency Type:", "Don't generate mip maps",
                          "Don't generate mip map borders", "This is an IFL (animated) material",
                          "Detail Image Scale:", "Detail image uses environmental mapping"}));
    // Control 0 is the heading text, so the transparency choice is at index 1.
    EXPECT_EQ(host.panels().choiceText(*panel.controls[1]), "Additive") << "as the instance had it";
    EXPECT_EQ(attributes.TransparencyType, 1);
    EXPECT_EQ(attributes.NoMipMaps, 1);
    EXPECT_EQ(attributes.NoMipMapBorders, 1);
    EXPECT_EQ(attributes.IsIFL, 1);
    // 2.5 is exact in float, so exact equality holds.
    EXPECT_EQ(attributes.DetailScale, 2.5f);
    EXPECT_EQ(attributes.DetailEnvironmentMapped, 1);

    // When no panel can be opened, the options call still returns null and the user learns of it
    // through one message. The records are cleared first so that only this message is counted.
    host.panels().failNextPanels();
    host.clearRecords();
    EXPECT_EQ(ui.options(ui.inst), nullptr);
    ASSERT_EQ(host.messages().size(), 1u);
    EXPECT_EQ(host.messages()[0].line1, "Cannot open the user interface!");
    EXPECT_EQ(host.messages()[0].line2, "");
}

TEST_F(CompanionServersTest, TheIKChannelCreatorRecordsWhatIKSolves) {
    const LWItemID arm = scene.addObject("Arm");
    // Only the heading is under IK, so a heading channel is expected and a pitch channel is not.
    scene.setControllers(arm, LWIP_ROTATION, LWMC_IK, LWMC_KEYFRAMES, LWMC_KEYFRAMES);
    scene.setSolvedRotation(arm, 3, {0.25, 0, 0});
    // The command takes the item id in hexadecimal, and this is the id of the first object in the
    // scene. Adding another object before the arm would select the wrong item.
    ASSERT_TRUE(host.runCommand("SelectItem 10000000"));
    ASSERT_TRUE(host.runCommand(std::string("ApplyServer ItemMotionHandler ") + kIKCreator));
    // Changing the frame makes the host evaluate the handler, which keys the solved 0.25 at the
    // time of frame 3.
    ASSERT_TRUE(host.runCommand("GoToFrame 3"));
    const headless::Channel* heading = scene.findItemChannel(arm, "KSHIK.H");
    ASSERT_NE(heading, nullptr);
    EXPECT_DOUBLE_EQ(scene.evaluateEnvelope(heading->envelope, scene.timeOf(3)), 0.25);
    EXPECT_EQ(scene.findItemChannel(arm, "KSHIK.P"), nullptr);

    LWInterface ui{};
    ASSERT_EQ(host.activateInterface("ItemMotionHandler", kIKCreator, nullptr, ui), AFUNC_OK);
    ASSERT_NE(ui.options, nullptr);
    // A null instance is enough here, as the options call only shows a message.
    EXPECT_EQ(ui.options(nullptr), nullptr);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_EQ(host.messages().back().line1, "KSH Exporter IK Channel Creator");
}

} // namespace
