// The About window opened from the main panel: the logo on its white band
// and the credits, centred.
#include "main_panel_fixture.h"

#include "ui/about_logo.h"
#include "ui/credits.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace headless::act;
using headless::DrawItem;

class AboutWindowTest : public MainPanelTest {
protected:
    const headless::Panel* about() const {
        // Both windows carry the same title; the About window is the later one.
        const headless::Panel* p = host.panels().panel(kMainTitle);
        return p && p->fixedW == 250 && p->fixedH == 340 ? p : nullptr;
    }
};

// The logo's pixels come from a file built into the module; this pins them
// (size and FNV-1a 64 of the bytes) so that a damaged or re-encoded file,
// or a change in how it is embedded, shows here.
TEST(AboutLogo, EmbeddedPixelsAreTheLogo) {
    ASSERT_EQ(kestrel_assets::kAboutLogoSize, static_cast<std::size_t>(kAboutLogoBytes));
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::size_t i = 0; i < kestrel_assets::kAboutLogoSize; ++i)
        hash = (hash ^ kestrel_assets::kAboutLogo[i]) * 0x100000001b3u;
    EXPECT_EQ(hash, 0x6a40b31a4dbf5037u);
}

TEST_F(AboutWindowTest, ShowsTheLogoOnAWhiteBand) {
    run({click("About"), ok()});
    const headless::Panel* p = about();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->flags, PANF_BLOCKING);
    EXPECT_EQ(p->closedBy, headless::Panel::Closing::Ok);
    EXPECT_TRUE(p->destroyed);

    ASSERT_EQ(host.rasters().size(), 1u);
    const headless::Raster& r = host.rasters().front();
    EXPECT_EQ(r.width, 250);
    EXPECT_EQ(r.height, 62);
    EXPECT_EQ(r.flags, 0);
    EXPECT_TRUE(r.destroyed);
    // The stored rows come bottom first: raster row y holds stored row 61 - y.
    for (int y = 0; y < 62; ++y) {
        const unsigned char* stored = kestrel_assets::kAboutLogo + (61 - y) * 250 * 3;
        ASSERT_TRUE(std::equal(stored, stored + 250 * 3, r.rgb.begin() + y * 250 * 3)) << "row " << y;
    }

    ASSERT_GE(p->picture.size(), 2u);
    const DrawItem& band = p->picture[0];
    EXPECT_EQ(band.kind, DrawItem::Kind::RGBBox);
    EXPECT_EQ((std::array<int, 5>{band.x, band.y, band.w, band.h, band.rgb[0] + band.rgb[1] + band.rgb[2]}),
              (std::array<int, 5>{0, 0, 250, 70, 765}));
    const DrawItem& logo = p->picture[1];
    EXPECT_EQ(logo.kind, DrawItem::Kind::Raster);
    EXPECT_EQ(logo.raster, r.id);
    EXPECT_EQ((std::array<int, 6>{logo.x, logo.y, logo.w, logo.h, logo.srcX, logo.srcY}),
              (std::array<int, 6>{0, 4, 250, 62, 0, 0}));
}

TEST_F(AboutWindowTest, CreditsSitOnTheirLinesCentred) {
    run({click("About"), ok()});
    const headless::Panel* p = about();
    ASSERT_NE(p, nullptr);
    const int h = headless::kTextHeight;
    ASSERT_EQ(h, 14);
    const std::string visit = std::string("Please visit ") + credits::kWebSite + " for the latest version";
    const struct {
        std::string text;
        int y, colour;
    } lines[] = {
        {"Created by", 70 + 2 * h, 0x102B},
        {credits::kAuthor, 70 + 3 * h, 0x1032},
        {"Mac port by", 70 + 5 * h, 0x102B},
        {credits::kPortAuthor, 70 + 6 * h, 0x1032},
        {"Based on code by", 70 + 8 * h, 0x102B},
        {credits::kEngineCodeMaker, 70 + 9 * h, 0x1032},
        {"Beta Testers", 224, 0x102B},
        {credits::kTester1, 70 + 12 * h, 0x1032},
        {credits::kTester2, 70 + 13 * h, 0x1032},
        {visit, 294, 0x102B},
    };
    for (const auto& l : lines) {
        const DrawItem* d = p->drawnText(l.text);
        ASSERT_NE(d, nullptr) << l.text;
        EXPECT_EQ(d->y, l.y) << l.text;
        EXPECT_EQ(d->colour, l.colour) << l.text;
        EXPECT_EQ(d->x, (250 - static_cast<int>(l.text.size()) * headless::kCharWidth) / 2) << l.text;
    }
}

TEST_F(AboutWindowTest, WithoutARasterTheWindowHasNoLogo) {
    host.panels().failNextRasters();
    run({click("About"), ok()});
    const headless::Panel* p = about();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(host.rasters().empty());
    for (const DrawItem& d : p->picture)
        EXPECT_NE(d.kind, DrawItem::Kind::Raster);
    EXPECT_NE(p->drawnText("Beta Testers"), nullptr);
}

TEST_F(AboutWindowTest, APanelThatCannotBeMadeIsReported) {
    // The main panel is made first; the About window's is the one refused.
    Session& s = openSession();
    show();
    host.panels().failNextPanels();
    userSets(s.selector.m_Main.about, 0);
    closeSession();
    ASSERT_FALSE(host.messages().empty());
    const headless::Message& m = host.messages().back();
    EXPECT_EQ(m.kind, headless::Message::Kind::Info);
    EXPECT_EQ(m.line1, "Cannot open the About Window interface!");
    EXPECT_EQ(m.line2, "");
    EXPECT_EQ(host.panels().openedTitles(), std::vector<std::string>{kMainTitle});
    // A raster made for the window that never opened is given back.
    for (const headless::Raster& r : host.rasters())
        EXPECT_TRUE(r.destroyed);
}

} // namespace
