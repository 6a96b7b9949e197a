// The sequence display custom object through the plug-in file: the two
// lines it draws in each kind of view, its property panel, its scene data
// and the item it follows.
#include "module_fixture.h"

#include "lw_custobj.h"
#include "plugins/sequence_display.h"

#include <cstdio>

namespace {

using headless::Drawn;
using headless::Encoding;

constexpr char kDisplay[] = "KestrelKSH_AnimSequence";

// One drawn text as a test expects it. Justification defaults to centred, as a new instance draws,
// so only tests that change it need to name it.
struct Line {
    std::string text;
    std::array<double, 3> at;
    int justification = LWJUST_CENTER;

    // Compares the coordinates exactly, without a tolerance.
    friend bool operator==(const Line&, const Line&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Line& l) {
        return out << '"' << l.text << "\" at (" << l.at[0] << ", " << l.at[1] << ", " << l.at[2] << ") just "
                   << l.justification;
    }
};

class SequenceDisplayTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        marker = scene.addObject("Marker");
    }

    // The exporter with sequences of these names and frame ranges.
    void sequences(std::vector<std::tuple<std::string, int, int>> list) {
        // The data is written by the test's own copy of the settings code and then loaded into the
        // plug-in's exporter, so the sequences arrive as they would from a scene file.
        loadExporter(exporterData([&](SaveSetList& sets) {
            for (const auto& [name, start, end] : list) {
                // newSequence gives an index and sequenceAt turns it into the entry. It is looked
                // up anew in each round, so no reference is held while the list grows.
                SequenceInfo& seq =
                    *sequenceAt(sets.active()->SequenceList, newSequence(sets.active()->SequenceList));
                seq.Name = name;
                setStartFrame(seq, start);
                setEndFrame(seq, end);
            }
        }));
    }

    // Attaches the display by commands, as a user would. It returns the item's first instance, so
    // after a second application to the same item the new one is instance(item, 1).
    CLWACOData& apply(LWItemID item) {
        char select[32];
        // The ID is written in hex without a prefix: 11 characters, at most 8 digits and the
        // terminator need 20 of the 32 bytes.
        std::snprintf(select, sizeof select, "SelectItem %x", item);
        // Selecting comes first because the ApplyServer command names no item.
        EXPECT_TRUE(host.runCommand(select));
        EXPECT_TRUE(host.runCommand(std::string("ApplyServer CustomObjHandler ") + kDisplay));
        return instance(item);
    }

    // Returns the live instance the host draws with, so tests can set its fields directly and see
    // the effect in draw.
    CLWACOData& instance(LWItemID item, int index = 0) {
        headless::Server* s = host.itemServer(item, "CustomObjHandler", index);
        EXPECT_TRUE(s && s->customObject);
        return *static_cast<CLWACOData*>(s->customObject->instance);
    }

    // Goes to the frame first, since the display picks its sequence by the current time. The lines
    // keep the order they were drawn in: name, then range.
    std::vector<Line> draw(LWItemID item, int view, LWFrame frame) {
        host.runCommand("GoToFrame " + std::to_string(frame));
        std::vector<Line> lines;
        for (const Drawn& d : host.drawCustomObjects(item, view)) {
            EXPECT_EQ(d.kind, Drawn::Kind::Text);
            EXPECT_EQ(d.coordinates, LWCSYS_OBJECT);
            lines.push_back({d.text, d.position, d.justification});
        }
        return lines;
    }

    LWItemID marker = 0;
};

// The default spacing is a float widened to double, about 0.1000000015, so an exact comparison
// with the double 0.1 would fail.
constexpr double kSpacing = static_cast<double>(0.1f);

TEST_F(SequenceDisplayTest, TheSequenceOfTheCurrentFrameAndItsRange) {
    // The ranges share frames 15 to 20, which the case at frame 18 relies on.
    sequences({{"walk", 10, 20}, {"run", 15, 30}});
    apply(marker);
    struct Case {
        LWFrame frame;
        int view;
        std::vector<Line> lines;
    };
    // Frame 12 lies in walk alone, 25 in run alone and 31 past both. The second line sits one
    // spacing from the first, along y or, from above, along z.
    const Case cases[] = {
        {12, LWVIEW_FRONT, {{"walk", {0, 0, 0}}, {"Start: 10, End: 20", {0, -kSpacing, 0}}}},
        // Overlapping sequences: the first in the list.
        {18, LWVIEW_PERSPECTIVE, {{"walk", {0, 0, 0}}, {"Start: 10, End: 20", {0, -kSpacing, 0}}}},
        {25, LWVIEW_SIDE, {{"run", {0, 0, 0}}, {"Start: 15, End: 30", {0, -kSpacing, 0}}}},
        // Seen from above, the line below is further along -z.
        {12, LWVIEW_TOP, {{"walk", {0, 0, 0}}, {"Start: 10, End: 20", {0, 0, -kSpacing}}}},
        {31, LWVIEW_TOP, {{"No Sequence", {0, 0, 0}}, {"Start: -, End: -", {0, 0, -kSpacing}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame) + ", view " + std::to_string(c.view));
        EXPECT_EQ(draw(marker, c.view, c.frame), c.lines);
    }
}

TEST_F(SequenceDisplayTest, WithoutTheExporterItSaysSo) {
    // No exporter data is loaded in this test, so a single message replaces the two lines; the
    // text position becomes its y.
    apply(marker).m_dTextPosition = 1.5;
    EXPECT_EQ(draw(marker, LWVIEW_FRONT, 0), (std::vector<Line>{{"KSH Exporter Not Found", {0, 1.5, 0}}}));
}

TEST_F(SequenceDisplayTest, ThePropertyPanelEditsTheInstanceAndRedrawsIt) {
    sequences({{"walk", 10, 20}});
    CLWACOData& display = apply(marker);
    LWInterface ui{};
    ASSERT_EQ(host.activateInterface("CustomObjHandler", kDisplay, &display, ui), AFUNC_OK);
    // The interface answers with a panel ID alone and leaves the other ways to open a window
    // unset.
    EXPECT_EQ(ui.options, nullptr);
    EXPECT_EQ(ui.command, nullptr);
    ASSERT_NE(ui.panel, 0u);
    // The panel just created is the last in the host's list, which the ID check confirms.
    const headless::XPanel& panel = *host.panels().xpanels().back();
    EXPECT_EQ(panel.id, ui.panel);
    EXPECT_EQ(panel.type, LWXP_VIEW);
    EXPECT_EQ(panel.title, "KSH Exporter Custom Object");
    EXPECT_EQ(panel.userData.at(0), &display);
    // The index into this list is the justification itself: a new instance shows 1, centred, and
    // choosing 2 below draws with LWJUST_RIGHT.
    EXPECT_EQ(panel.choices.at(0x8001), (std::vector<std::string>{"Left", "Centre", "Right"}));
    const std::tuple<unsigned int, std::string, std::string, std::string> controls[] = {
        {0x8001, "Text Justification", "iPopChoice", "integer"},
        {0x8002, "Text Position", "distance", "distance"},
        {0x8003, "Text Line Spacing", "distance", "distance"},
    };
    ASSERT_EQ(panel.controls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& [id, label, controlClass, type] = controls[i];
        EXPECT_EQ(panel.controls[i].id, id);
        EXPECT_EQ(panel.controls[i].label, label);
        EXPECT_EQ(panel.controls[i].controlClass, controlClass);
        ASSERT_NE(panel.described(id), nullptr);
        EXPECT_EQ(panel.described(id)->type, type);
    }
    EXPECT_EQ(host.panels().viewValue(panel, 0x8001), headless::FormValue(1));
    EXPECT_EQ(host.panels().viewValue(panel, 0x8003), headless::FormValue(kSpacing));

    // Cleared so that the updates counted below come from the edits alone.
    host.clearRecords();
    EXPECT_EQ(host.panels().viewEdit(panel, 0x8001, 2), 1);
    EXPECT_EQ(host.panels().viewEdit(panel, 0x8002, 2.0), 1);
    EXPECT_EQ(host.panels().viewEdit(panel, 0x8003, 0.5), 1);
    // No control has this ID, so the edit is refused with 0 and adds no update: four edits, three
    // updates.
    EXPECT_EQ(host.panels().viewEdit(panel, 0x8004, 7), 0);
    ASSERT_EQ(host.instanceUpdates().size(), 3u) << "one for each value stored";
    for (const headless::InstanceUpdate& u : host.instanceUpdates()) {
        EXPECT_EQ(u.className, "CustomObjHandler");
        EXPECT_EQ(u.instance, &display);
    }
    // The first line is at the edited position 2.0 and the second one spacing below, at 2.0 - 0.5
    // = 1.5.
    EXPECT_EQ(draw(marker, LWVIEW_FRONT, 15),
              (std::vector<Line>{{"walk", {0, 2.0, 0}, LWJUST_RIGHT},
                                 {"Start: 10, End: 20", {0, 1.5, 0}, LWJUST_RIGHT}}));
}

TEST_F(SequenceDisplayTest, TheLayoutReadsBackFromTheScene) {
    sequences({{"walk", 10, 20}});
    const LWItemID other = scene.addObject("Other");
    CLWACOData& display = apply(marker);
    display.m_iJustification = LWJUST_LEFT;
    display.m_dTextPosition = 2.0;
    display.m_dLineSpacing = 0.5;
    headless::SaveStream out(Encoding::Binary);
    ASSERT_TRUE(host.saveItemServer(marker, "CustomObjHandler", 0, out.state()));
    // Version 2 holds the version, the justification (0 is left), then position and spacing. The
    // two doubles are stored as floats; 2.0 and 0.5 survive that exactly.
    headless::SaveStream expected(Encoding::Binary);
    expected.i4({2, 0});
    expected.fp({2.0f, 0.5f});
    EXPECT_EQ(out.bytes(), expected.bytes());

    apply(other);
    headless::LoadStream in(Encoding::Binary, out.bytes());
    ASSERT_TRUE(host.loadItemServer(other, "CustomObjHandler", 0, in.state()));
    EXPECT_EQ(draw(other, LWVIEW_FRONT, 15), draw(marker, LWVIEW_FRONT, 15));
    EXPECT_EQ(draw(other, LWVIEW_FRONT, 15)[1].at[1], 1.5);

    // Data of the first version has no spacing: the default stays.
    headless::SaveStream first(Encoding::Binary);
    // Version 1, justification 2 and, next, the position 3.0.
    first.i4({1, 2});
    first.fp(3.0f);
    headless::LoadStream old(Encoding::Binary, first.bytes());
    ASSERT_TRUE(host.loadItemServer(other, "CustomObjHandler", 0, old.state()));
    EXPECT_EQ(instance(other).m_dLineSpacing, 0.5) << "a loaded instance keeps what it had";
    // A second application adds a fresh instance at index 1. Unlike the one at index 0, whose
    // spacing is 0.5 from the earlier load, it still has the default spacing.
    apply(other);
    headless::LoadStream again(Encoding::Binary, first.bytes());
    ASSERT_TRUE(host.loadItemServer(other, "CustomObjHandler", 1, again.state()));
    EXPECT_EQ(instance(other, 1).m_iJustification, LWJUST_RIGHT);
    EXPECT_EQ(instance(other, 1).m_dTextPosition, 3.0);
    EXPECT_EQ(instance(other, 1).m_dLineSpacing, kSpacing);
}

TEST_F(SequenceDisplayTest, CopiesTakeTheSettingsAndKeepTheirItem) {
    const LWItemID other = scene.addObject("Other");
    CLWACOData& from = apply(marker);
    from.m_iJustification = LWJUST_RIGHT;
    from.m_dTextPosition = 4.0;
    from.m_dLineSpacing = 0.25;
    CLWACOData& to = apply(other);
    // The target item and index come before those of the source.
    ASSERT_TRUE(host.copyItemServer("CustomObjHandler", other, 0, marker, 0));
    EXPECT_EQ(to.m_iJustification, LWJUST_RIGHT);
    EXPECT_EQ(to.m_dTextPosition, 4.0);
    EXPECT_EQ(to.m_dLineSpacing, 0.25);
    // The item ID belongs to the place where the instance is attached, so it must not come along
    // with the settings.
    EXPECT_EQ(to.m_ItemID, other);
}

TEST_F(SequenceDisplayTest, TheObjectFollowsItsItem) {
    // The order of adding matters: Last has to come after the other two for the renumbering at the
    // end.
    const LWItemID first = scene.addObject("First");
    const LWItemID last = scene.addObject("Last");
    CLWACOData& display = apply(last);
    ASSERT_EQ(display.m_ItemID, last);
    // Marker and First swap, Last moves to First's ID and a new item takes
    // Last's: told once, the object moves once.
    host.changeItemIDs({{marker, first}, {first, marker}, {last, 0x10000005u}});
    // Only the pair that starts with Last's old ID concerns this instance; the swap of the other
    // two must leave it alone.
    EXPECT_EQ(display.m_ItemID, 0x10000005u);
    host.reportItemChanges({0x10000005u, 0x10000005u});
    EXPECT_EQ(display.m_ItemID, 0x10000005u) << "an unchanged pair changes nothing";
    // Removing Marker (now under First's old ID) renumbers the items after
    // it as a scene file numbers them: Last becomes the second object.
    host.removeItem(first);
    // Two objects remain, First and then Last. Numbering starts at 0x10000000, so the second gets
    // 0x10000001.
    EXPECT_EQ(display.m_ItemID, 0x10000001u);
}

} // namespace
