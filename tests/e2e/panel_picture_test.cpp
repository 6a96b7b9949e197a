// Pictures of the exporter's panel on the headless host, opened the way the
// master interface opens it. The pictures are left in the test folder.
#include "headless/host.h"
#include "headless/panels/panel_picture.h"
#include "host/services.h"
#include "picture/png_writer.h"
#include "settings/preferences.h"
#include "settings/save_set_list.h"
#include "support/module_session.h"
#include "ui/exporter_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using picture::Image;
using picture::Rgb;
namespace colour = headless::panel_colour;

// The fixture finds the opened panel by this exact text, so it has to match the title the exporter
// gives its panel, or every lookup through `open` fails.
constexpr const char* kTitle = "Kestrel Engine KSH Exporter [Build 06-07-04 By Pellworth]";

const char* const kDetailEditors[] = {"LOD Pixel Size:",       "This is a billboard detail (ksLastDetail)",
                                      "No. of Equator Steps:", "No. of Polar Steps:",
                                      "Polar Angle:",          "Render textures at this dimension:",
                                      "Include poles",         "Render using this detail level:"};

// The first test takes one rectangle around these four, so their order here does not matter.
const char* const kBand[] = {"Save Set:", "New", "Rename", "Delete"};

class PanelPictureTest : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so the host and the module session already
    // exist when the save sets are created.
    PanelPictureTest() { moduleSaveSets().create(); }

    // Opens the panel; the user works through `actions` and it closes.
    const headless::Panel& open(std::vector<headless::Action> actions = {}) {
        // The actions have to be queued before the panel opens: the call that opens it returns
        // only after they have been played and the panel has closed. The host still holds the
        // closed panel, which is why it can be looked up by title afterwards and drawn.
        host.panels().script(std::move(actions));
        openExporterPanel();
        const headless::Panel* p = host.panels().panel(kTitle);
        EXPECT_NE(p, nullptr);
        // A function that returns a value cannot use ASSERT, so a missing panel is recorded as a
        // failure and an empty one is returned. The caller then gets a valid reference instead of
        // a null dereference.
        static const headless::Panel none;
        return p ? *p : none;
    }

    const headless::Control& control(const headless::Panel& p, const char* label) const {
        const headless::Control* c = host.panels().control(p, label);
        EXPECT_NE(c, nullptr) << label;
        static const headless::Control none;
        return c ? *c : none;
    }

    // A failed write is reported without ending the test, so the pixel checks that follow still
    // run.
    static void keep(const Image& image, const std::string& name) {
        std::filesystem::create_directories(KESTREL_TEST_TMP);
        std::string error;
        EXPECT_TRUE(picture::writePng(image, std::string(KESTREL_TEST_TMP) + "/" + name, error)) << error;
    }

    headless::Host host;
    kestrel_test::ModuleSession module; // after the host, whose services it acquires
};

// The control's rectangle in picture pixels.
struct Area {
    int x, y, w, h;
    // The right and bottom edges are exclusive: with x = 10 and w = 5 the columns 10 to 14 are
    // inside and 15 is not. The pixel loops below use the same bounds.
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Control positions do not include the title bar that the picture draws above the panel, so y is
// shifted by its height and x stays as it is.
Area areaOf(const headless::Control& c) {
    return {c.x, c.y + headless::kPictureTitleHeight, c.w, c.h};
}

// Each comparison adds 0 or 1. An area without width or height gives 0, so a check that expects no
// pixels would also pass on an empty area.
int count(const Image& image, const Area& a, Rgb wanted) {
    int n = 0;
    for (int y = a.y; y < a.y + a.h; ++y) {
        for (int x = a.x; x < a.x + a.w; ++x) {
            n += image.at(x, y) == wanted;
        }
    }
    return n;
}

// The panel without its erased controls.
std::unique_ptr<headless::Panel> withoutErased(const headless::Panel& p) {
    // The controls are copied one by one because the panel owns them through unique pointers; the
    // host's own panel stays unchanged. A field that affects the drawing has to be copied here
    // too, or the comparison of the two pictures loses its meaning.
    auto copy = std::make_unique<headless::Panel>();
    copy->title = p.title;
    copy->fixedW = p.fixedW;
    copy->fixedH = p.fixedH;
    copy->isOpen = p.isOpen;
    copy->destroyed = p.destroyed;
    copy->picture = p.picture;
    for (const auto& c : p.controls) {
        if (!c->erased()) {
            copy->controls.push_back(std::make_unique<headless::Control>(*c));
        }
    }
    return copy;
}

TEST_F(PanelPictureTest, FreshSceneShowsTheGlobalTabWithTheBandHiddenAndTheEditorsGhosted) {
    const headless::Panel& panel = open();
    const Image image = headless::drawPanelPicture(host, panel);
    keep(image, "panel_global_fresh.png");
    ASSERT_EQ(image.width, host.panels().panelWidth(panel));
    ASSERT_EQ(image.height, host.panels().panelHeight(panel) + headless::kPictureTitleHeight);

    // The tabs, with "Global" marked as the current one.
    const headless::Control& tabs = *host.panels().control(panel, TabChoiceControl);
    ASSERT_EQ(tabs.number, 0);
    const int cw = host.panels().charWidth();
    // A tab is as wide as its text plus 16 pixels: six characters of 8 pixels give 6 * 8 + 16 =
    // 64, so its middle lies 32 pixels from its left edge.
    const int global = static_cast<int>(tabs.items[0].size()) * cw + 16;
    const int objects = static_cast<int>(tabs.items[1].size()) * cw + 16;
    // The current tab is told by its colour in the second row from the bottom of the tab control.
    const int mark = tabs.y + headless::kPictureTitleHeight + tabs.h - 2;
    const int x0 = tabs.x + tabs.labelWidth;
    EXPECT_EQ(image.at(x0 + global / 2, mark), colour::kSelected);
    EXPECT_EQ(image.at(x0 + global + objects / 2, mark), colour::kButton);

    // The band is hidden: its controls are erased and leave no trace, and
    // "Save As:" sits directly below the tabs.
    Area band{1 << 20, 1 << 20, 0, 0};
    // The corner starts far beyond any panel coordinate so that the first control replaces it.
    // Controls spanning 10 to 60 and 70 to 110 give x = 10, right = 110 and a width of 100.
    int right = 0, bottom = 0;
    for (const char* label : kBand) {
        const headless::Control& c = control(panel, label);
        ASSERT_TRUE(c.erased()) << label;
        const Area a = areaOf(c);
        band.x = std::min(band.x, a.x), band.y = std::min(band.y, a.y);
        right = std::max(right, a.x + a.w), bottom = std::max(bottom, a.y + a.h);
    }
    band.w = right - band.x, band.h = bottom - band.y;
    EXPECT_EQ(control(panel, "Save As:").y, tabs.bottom());
    // Equal PNG bytes show that the erased controls change neither a pixel nor the picture's size.
    EXPECT_EQ(picture::encodePng(headless::drawPanelPicture(host.panels(), *withoutErased(panel))),
              picture::encodePng(image));
    int open = 0;
    for (int y = band.y; y < band.y + band.h; ++y) {
        for (int x = band.x; x < band.x + band.w; ++x) {
            bool covered = false;
            // Visible controls may now occupy part of the hidden band's place, so only pixels
            // outside all of them must be background.
            for (const auto& c : panel.controls) {
                covered = covered || (!c->erased() && areaOf(*c).contains(x, y));
            }
            if (!covered) {
                ++open;
                ASSERT_EQ(image.at(x, y), colour::kBackground)
                    << "something drawn in the band at " << x << ", " << y;
            }
        }
    }
    // Without an uncovered pixel the loop above would have checked nothing.
    EXPECT_GT(open, 0);

    // The detail-level editors are ghosted: drawn, in the ghost's colours only.
    for (const char* label : kDetailEditors) {
        const headless::Control& c = control(panel, label);
        ASSERT_TRUE(c.ghosted()) << label;
        const Area a = areaOf(c);
        for (int y = a.y; y < a.y + a.h; ++y) {
            for (int x = a.x; x < a.x + a.w; ++x) {
                const Rgb p = image.at(x, y);
                ASSERT_TRUE(p == colour::kBackground || p == colour::kGhostText || p == colour::kGhostFill ||
                            p == colour::kGhostEdge)
                    << label << " at " << x << ", " << y;
            }
        }
        // Plain background would satisfy the loop above, so the label's own colour has to appear
        // as well.
        EXPECT_GT(count(image, a, colour::kGhostText), 0) << label << " shows its label";
    }
    // A control that is not ghosted is drawn in the ordinary colours.
    const Area scale = areaOf(control(panel, "Global Scale Factor:"));
    EXPECT_GT(count(image, scale, colour::kText), 0);
    EXPECT_EQ(count(image, scale, colour::kGhostText), 0);
    EXPECT_GT(count(image, scale, colour::kField), 0);
}

TEST_F(PanelPictureTest, ActiveSaveSetsShowTheBandAndAnotherTabMarksItself) {
    // Set before the panel opens, since the band's visibility is settled by the time the picture
    // is taken.
    modulePreferences().ActivateSaveSets = 1;
    const headless::Panel& panel = open();
    const Image image = headless::drawPanelPicture(host, panel);
    keep(image, "panel_global_save_sets.png");
    const headless::Control& tabs = *host.panels().control(panel, TabChoiceControl);
    EXPECT_GT(control(panel, "Save As:").y, tabs.bottom());
    for (const char* label : {"New", "Rename", "Delete"}) {
        const Area a = areaOf(control(panel, label));
        EXPECT_GT(count(image, a, colour::kText), 0) << label;
        EXPECT_GT(count(image, a, colour::kButton), 0) << label;
    }
    // The panel is closed when it is drawn, yet the save set popup shows the
    // active save set's name, as the user last saw it; the arrow is left out.
    const headless::Control& saveSet = control(panel, "Save Set:");
    EXPECT_EQ(saveSet.closedChoice, "Default");
    // With a width of 200 and a label of 60 the area covers 62 to 185 from the control's left
    // edge: it skips the label and the last 14 pixels, where the arrow is.
    const Area field = {saveSet.x + saveSet.labelWidth + 2, saveSet.y + headless::kPictureTitleHeight,
                        saveSet.w - saveSet.labelWidth - 16, saveSet.h};
    EXPECT_GT(count(image, field, colour::kText), 0) << "the save set's name";
    // The same picture every time it is drawn.
    EXPECT_EQ(picture::encodePng(headless::drawPanelPicture(host, panel)), picture::encodePng(image));

    using namespace headless::act;
    // The checks on the first panel are finished by now; `panel` is not used after this second
    // opening.
    const headless::Panel& preferences = open({tab("Preferences")});
    const Image other = headless::drawPanelPicture(host, preferences);
    keep(other, "panel_preferences.png");
    EXPECT_TRUE(control(preferences, "Save As:").erased());
    EXPECT_GT(count(other, areaOf(control(preferences, "Activate save sets")), colour::kText), 0);
    const headless::Control& tabsNow = *host.panels().control(preferences, TabChoiceControl);
    ASSERT_EQ(tabsNow.number, 4);
    const int cw = host.panels().charWidth();
    int x = tabsNow.x + tabsNow.labelWidth;
    // Adding the widths of the four tabs before it gives the left edge of tab 4. Ten pixels
    // further is still inside, as a tab is at least 16 wide.
    for (int i = 0; i < 4; ++i) {
        x += static_cast<int>(tabsNow.items[static_cast<std::size_t>(i)].size()) * cw + 16;
    }
    const int mark = tabsNow.y + headless::kPictureTitleHeight + tabsNow.h - 2;
    EXPECT_EQ(other.at(x + 10, mark), colour::kSelected);
    // The first tab, current in the earlier picture, must have lost its mark.
    EXPECT_EQ(other.at(tabsNow.x + tabsNow.labelWidth + 10, mark), colour::kButton);
}

} // namespace
