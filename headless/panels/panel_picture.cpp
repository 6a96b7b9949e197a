/*
 * Draws a panel into an image from the state that Panels keeps for it, with no window involved.
 * The overloads narrow down to one: a title is looked up to a panel, a host supplies its panels
 * and rasters, and a Painter made for that single call does the work. The Painter lays down the
 * title bar, then the controls in the order they were added, then what the module drew, so later
 * layers cover earlier ones. Coordinates stay in the panel's own space until the last moment, when
 * top() or textTop() moves them below the title bar.
 */
#include "headless/panels/panel_picture.h"

#include "picture/font.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace headless {
namespace {

using picture::Rgb;
namespace colour = panel_colour;

// Used on both sides of a field: text starts this far in and its right limit lies as far before
// the other edge.
constexpr int kTextInset = 4;
// The check mark sits 4 inside the box on each side, which leaves 14 - 8 = 6 pixels square.
constexpr int kCheckSize = 14;

// The host's interface colours, LW_PALETTE_BASE + n; others draw as text.
constexpr Rgb kPalette[] = {{0, 0, 0},       {20, 20, 24},    {98, 98, 104},   {140, 140, 146},
                            {156, 156, 160}, {182, 182, 186}, {212, 212, 216}, {250, 250, 250},
                            {200, 60, 60},   {60, 160, 60},   {70, 100, 200},  {220, 190, 60}};

// The table has 12 entries, so LW_PALETTE_BASE + 11 is the last colour found here. A number below
// the base makes n negative and falls back to the text colour too.
Rgb paletteColour(int c) {
    const int n = c - LW_PALETTE_BASE;
    constexpr int size = sizeof kPalette / sizeof kPalette[0];
    return n >= 0 && n < size ? kPalette[n] : colour::kText;
}

// Six significant digits, and always a decimal point: "1.0", "0.01", "2.5".
std::string realText(double v) {
    char buffer[64];
    // to_chars ignores the locale and writes no terminating zero, so the string is built from the
    // end pointer it returns.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
    std::string text(buffer, result.ptr);
    // Only plain whole numbers get the suffix: 3 gives "3" and becomes "3.0". An exponent form
    // such as "1e+06" is left alone, and the "n" keeps "inf" and "nan" from getting one.
    if (text.find_first_of(".eEn") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Colours of one control: its own, or the ghost's.
struct Look {
    // Both returns in of() fill these by position, so a change of order here must be made there as
    // well.
    Rgb text, fill, button, light, shadow;

    // A ghosted control gets one colour for both fills and one for both edges, so its boxes look
    // flat whether raised or sunken.
    static Look of(const Control& c) {
        if (c.ghosted()) {
            return {colour::kGhostText, colour::kGhostFill, colour::kGhostFill, colour::kGhostEdge,
                    colour::kGhostEdge};
        }
        return {colour::kText, colour::kField, colour::kButton, colour::kLight, colour::kShadow};
    }
};

// Paints one picture of one panel. It keeps references to the panels and the panel and a view of
// the rasters, so these must outlive it, and paint() may be called once only because it gives the
// image away.
class Painter {
public:
    // The advance is kept at 1 or more, so a character width of zero cannot stack all letters on
    // one spot. The image is the panel's size plus the title bar's height.
    Painter(const Panels& panels, const Panel& panel, std::span<const Raster> rasters)
        : m_panels(panels), m_panel(panel), m_rasters(rasters), m_advance(std::max(1, panels.charWidth())),
          m_line(panels.textHeight() + kLineSpacing),
          m_image(panels.panelWidth(panel), panels.panelHeight(panel) + kPictureTitleHeight,
                  colour::kBackground) {}

    picture::Image paint() {
        picture::fillRect(m_image, 0, 0, m_image.width, kPictureTitleHeight, colour::kTitleBar);
        picture::drawText(m_image, 6, (kPictureTitleHeight - picture::kGlyphHeight) / 2 + 1, m_panel.title,
                          colour::kTitleText, m_advance, m_image.width - 4);
        for (const auto& c : m_panel.controls) {
            if (!c->erased()) {
                control(*c);
            }
        }
        // The module's drawings come after all controls, so they lie on top of an area's frame
        // instead of being covered by it.
        for (const DrawItem& item : m_panel.picture) {
            drawing(item);
        }
        // A member is not moved by a plain return; without std::move the whole image would be
        // copied.
        return std::move(m_image);
    }

private:
    // Changes a panel y into a picture y. Drawing code must apply it exactly once to each y;
    // text(), bevel() and box() do so themselves and take panel coordinates.
    int top(int y) const { return y + kPictureTitleHeight; }
    // Centres a glyph in a line of height h. If h is smaller than the glyph, the offset is
    // negative and the text starts above the line.
    int textTop(int y, int h) const { return top(y) + (h - picture::kGlyphHeight) / 2; }

    // The last argument is the x where the text has to end, not a width.
    void text(int x, int y, int h, std::string_view s, Rgb c, int right) {
        picture::drawText(m_image, x, textTop(y, h), s, c, m_advance, right);
    }

    // Raised: light above and left, shadow below and right; sunken the other way.
    void bevel(int x, int y, int w, int h, Rgb upperLeft, Rgb lowerRight) {
        // With a height of 0 the lower edge would otherwise land one row above the rectangle, and
        // with a width of 0 the right edge one column to its left.
        if (w <= 0 || h <= 0) {
            return;
        }
        picture::fillRect(m_image, x, top(y), w, 1, upperLeft);
        picture::fillRect(m_image, x, top(y), 1, h, upperLeft);
        // The lower and right edges are drawn last, so they own the two corners they share with
        // the upper and left ones.
        picture::fillRect(m_image, x, top(y) + h - 1, w, 1, lowerRight);
        picture::fillRect(m_image, x + w - 1, top(y), 1, h, lowerRight);
    }
    void box(int x, int y, int w, int h, Rgb fill, const Look& look, bool raised) {
        picture::fillRect(m_image, x, top(y), w, h, fill);
        if (raised) {
            bevel(x, y, w, h, look.light, look.shadow);
        } else {
            bevel(x, y, w, h, look.shadow, look.light);
        }
    }

    // The label's room ends where the value begins, so a long label is limited there. A label
    // width of 0 means that no label is drawn.
    void label(const Control& c, const Look& look) {
        if (c.labelWidth > 0) {
            text(c.x, c.y, c.h, c.label, look.text, c.x + c.labelWidth);
        }
    }

    // A field after the label with `value` in it.
    void field(const Control& c, const Look& look, const std::string& value, bool raised, int width) {
        // The width comes from the caller, since a file field has to leave room for its button.
        const int x = c.x + c.labelWidth;
        box(x, c.y, width, c.h, raised ? look.button : look.fill, look, raised);
        text(x + kTextInset, c.y, c.h, value, look.text, x + width - kTextInset);
    }

    // A raised field with the choice and a small arrow pointing down.
    void popup(const Control& c, const Look& look, const std::string& value) {
        const int x = c.x + c.labelWidth;
        const int w = c.w - c.labelWidth;
        box(x, c.y, w, c.h, look.button, look, true);
        // The text's limit is 14 before the right edge and the arrow starts 10 before it, which
        // keeps a gap of 4 between them.
        text(x + kTextInset, c.y, c.h, value, look.text, x + w - 14);
        const int ax = x + w - 10;
        const int ay = textTop(c.y, c.h) + 2;
        // The rows are 5, 3 and 1 pixels wide, each starting one further right, which makes a
        // triangle with its point at the bottom.
        for (int row = 0; row < 3; ++row) {
            picture::fillRect(m_image, ax + row, ay + row, 5 - 2 * row, 1, look.text);
        }
    }

    std::string choice(const Control& c) const {
        // A custom popup's items come from the module, which may be gone once
        // the panel has closed: then it shows the item it showed as it closed.
        if (c.kind == CustomPopupControl && (!m_panel.isOpen || m_panel.destroyed)) {
            // rememberChoices() stored this text when the close was requested or the script ran
            // out, before the panel stopped being open.
            return c.closedChoice;
        }
        // For an open custom popup this calls back into the module; for an item list it reads the
        // name the item has in the scene now.
        return m_panels.choiceText(c);
    }

    // Draws one control by its kind. Kinds with a label column call label() first and start their
    // value at x + labelWidth; the others place their label themselves or show none. A kind with
    // no case here leaves the picture unchanged.
    void control(const Control& c) {
        const Look look = Look::of(c);
        switch (c.kind) {
        case ButtonControl:
            box(c.x, c.y, c.w, c.h, look.button, look, true);
            // A label wider than the button makes the offset negative, so it starts left of the
            // button; its limit is still the button's right edge.
            text(c.x + (c.w - picture::textWidth(c.label, m_advance)) / 2, c.y, c.h, c.label, look.text,
                 c.x + c.w);
            return;
        case BoolControl: {
            // Centres the box in the control's height: a control 20 high gets (20 - 14) / 2 = 3
            // pixels above it.
            const int by = c.y + (c.h - kCheckSize) / 2;
            box(c.x + 1, by, kCheckSize, kCheckSize, look.fill, look, false);
            if (c.number != 0) {
                picture::fillRect(m_image, c.x + 5, top(by) + 4, kCheckSize - 8, kCheckSize - 8, look.text);
            }
            text(c.x + kCheckLabelX, c.y, c.h, c.label, look.text, c.x + c.w);
            return;
        }
        case BorderControl:
            // A border without height is a separator: a dark row with a light row beneath it,
            // which looks like a groove.
            if (c.h == 0) {
                picture::fillRect(m_image, c.x, top(c.y), c.w, 1, look.shadow);
                picture::fillRect(m_image, c.x, top(c.y) + 1, c.w, 1, look.light);
            } else {
                // At least 2 wide, so that the dark left edge and the light right edge do not fall
                // on the same column.
                bevel(c.x, c.y, std::max(2, c.w), c.h, look.shadow, look.light);
            }
            return;
        case AreaControl:
            // Only the frame is drawn here; its content comes from the panel's draw items, painted
            // later.
            bevel(c.x, c.y, c.w, c.h, look.shadow, look.light);
            return;
        case MultiListBoxControl:
            list(c, look);
            return;
        case TabChoiceControl:
            tabs(c, look);
            return;
        case ChoiceControl:
            segments(c, look);
            return;
        case PopupControl:
        case CustomPopupControl:
        case LWListControl:
            label(c, look);
            popup(c, look, choice(c));
            return;
        case EditControl:
        case InfoControl:
            label(c, look);
            field(c, look, c.text, false, c.w - c.labelWidth);
            return;
        case SaveControl: {
            label(c, look);
            // The button's share is taken off the field. The button starts 4 after the field and
            // is 4 narrower than that share, so it ends exactly at c.x + c.w.
            const int w = c.w - c.labelWidth - kFileButtonWidth;
            field(c, look, c.text, false, w);
            const int bx = c.x + c.labelWidth + w + 4;
            box(bx, c.y, kFileButtonWidth - 4, c.h, look.button, look, true);
            text(bx + (kFileButtonWidth - 4 - picture::textWidth("...", 3)) / 2, c.y, c.h, "...", look.text,
                 bx + 20);
            return;
        }
        case NumControl:
            label(c, look);
            field(c, look, std::to_string(c.number), false, c.w - c.labelWidth);
            return;
        case FloatControl:
        case AngleControl:
            label(c, look);
            field(c, look, realText(c.real), false, c.w - c.labelWidth);
            return;
        case FVecControl:
            label(c, look);
            for (int i = 0; i < 3; ++i) {
                // The three fields have fixed widths, so component i starts i times the field
                // width plus the gap after the label, whatever the control's width is.
                const int x = c.x + c.labelWidth + i * (kNumberFieldWidth + kVectorGap);
                box(x, c.y, kNumberFieldWidth, c.h, look.fill, look, false);
                text(x + kTextInset, c.y, c.h, realText(c.vector[static_cast<std::size_t>(i)]), look.text,
                     x + kNumberFieldWidth - kTextInset);
            }
            return;
        case TextControl:
            label(c, look);
            for (std::size_t i = 0; i < c.items.size(); ++i) {
                // Each item gets a line of its own, starting at the control's top; the limit
                // allows one character more than the control's width.
                text(c.x + c.labelWidth, c.y + static_cast<int>(i) * m_line, m_line, c.items[i], look.text,
                     c.x + c.w + m_advance);
            }
            return;
        }
    }

    // Each tab is as wide as its own text plus padding, and the next starts where it ends. A
    // number outside the items marks no tab.
    void tabs(const Control& c, const Look& look) {
        label(c, look);
        int x = c.x + c.labelWidth;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const int w = picture::textWidth(c.items[i], m_advance) + kTabPadding;
            const bool current = static_cast<int>(i) == c.number;
            box(x, c.y, w, c.h, current ? look.fill : look.button, look, true);
            if (current) {
                // The mark is 2 rows high and starts 3 above the bottom, which leaves the lower
                // edge visible; 2 pixels at each side keep it off the side edges.
                picture::fillRect(m_image, x + 2, top(c.y) + c.h - 3, w - 4, 2,
                                  c.ghosted() ? look.text : colour::kSelected);
            }
            text(x + kTabPadding / 2, c.y, c.h, c.items[i], look.text, x + w);
            x += w;
        }
    }

    void segments(const Control& c, const Look& look) {
        label(c, look);
        int x = c.x + c.labelWidth;
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const int w = picture::textWidth(c.items[i], m_advance) + kSegmentPadding;
            const bool current = static_cast<int>(i) == c.number;
            // The current segment is drawn sunken in either state, but takes the selection colours
            // only when not ghosted, so that a ghosted control keeps to its own colours.
            const bool marked = current && !c.ghosted();
            box(x, c.y, w, c.h, marked ? colour::kSelected : look.button, look, !current);
            text(x + kSegmentPadding / 2, c.y, c.h, c.items[i], marked ? colour::kSelectedText : look.text,
                 x + w);
            x += w;
        }
    }

    // The titles on the first line, then as many rows as the list shows.
    void list(const Control& c, const Look& look) {
        box(c.x, c.y, c.w, c.h, look.fill, look, false);
        const int right = c.x + c.w - 1;
        // The title strip starts one pixel inside the frame and is one less than a line high, so
        // it ends where the first row begins.
        picture::fillRect(m_image, c.x + 1, top(c.y) + 1, c.w - 2, m_line - 1, look.button);
        // One line goes to the titles: a list 100 high with lines of 16 holds 100 / 16 = 6 lines
        // and shows 5 rows. A list lower than one line would give -1, hence the max.
        const int visible = std::max(0, c.h / m_line - 1);
        // Rows come from the copy stored in the control, so no module callback runs here. They are
        // shown from the first row on.
        for (int r = 0; r < visible && r < static_cast<int>(c.rows.size()); ++r) {
            const int y = c.y + (r + 1) * m_line;
            const bool selected = r == c.number;
            if (selected) {
                // The bar must be filled before the cells are written, or it would cover their
                // text.
                picture::fillRect(m_image, c.x + 1, top(y), c.w - 2, m_line,
                                  c.ghosted() ? look.button : colour::kSelected);
            }
            const Rgb ink = selected && !c.ghosted() ? colour::kSelectedText : look.text;
            int x = c.x + 1;
            for (std::size_t col = 0; col < c.rows[static_cast<std::size_t>(r)].size(); ++col) {
                // A cell beyond the known column widths gets the whole control's width and is
                // limited by the list's right edge.
                const int w = col < c.widths.size() ? c.widths[col] : c.w;
                text(x + kTextInset, y, m_line, c.rows[static_cast<std::size_t>(r)][col], ink,
                     std::min(right, x + w - 2));
                x += w;
            }
        }
        // Titles and column lines come after the rows, so that the lines run across the selection
        // bar as well.
        int x = c.x + 1;
        for (std::size_t col = 0; col < c.widths.size(); ++col) {
            const int w = c.widths[col];
            if (col < c.titles.size()) {
                text(x + kTextInset, c.y, m_line, c.titles[col], look.text, std::min(right, x + w - 2));
            }
            x += w;
            // x already points at the next column, so the line takes the last pixel of this one.
            // The last column gets none, nor does one that ends outside the list.
            if (col + 1 < c.widths.size() && x < right) {
                picture::fillRect(m_image, x - 1, top(c.y) + 1, 1, c.h - 2, look.light);
            }
        }
    }

    // Returns null for an id the host has no raster for; the draw item is then skipped.
    const Raster* raster(LWRasterID id) const {
        for (const Raster& r : m_rasters) {
            if (r.id == id) {
                return &r;
            }
        }
        return nullptr;
    }

    void drawing(const DrawItem& d) {
        using K = DrawItem::Kind;
        switch (d.kind) {
        case K::Pixel:
            m_image.set(d.x, top(d.y), paletteColour(d.colour));
            return;
        case K::Line:
            // A line keeps its end as a signed offset: from (10, 5) to (4, 9) is stored as w = -6
            // and h = 4, and adding them gives the end point back.
            picture::drawLine(m_image, d.x, top(d.y), d.x + d.w, top(d.y + d.h), paletteColour(d.colour));
            return;
        case K::Box:
            picture::fillRect(m_image, d.x, top(d.y), d.w, d.h, paletteColour(d.colour));
            return;
        case K::RGBBox: {
            // Clamping has to come before the cast to 8 bits, which would wrap 300 round to 44
            // instead of giving 255.
            const auto channel = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
            picture::fillRect(m_image, d.x, top(d.y), d.w, d.h,
                              {channel(d.rgb[0]), channel(d.rgb[1]), channel(d.rgb[2])});
            return;
        }
        case K::Border:
            if (d.h == 0) {
                picture::fillRect(m_image, d.x, top(d.y), d.w, 1, colour::kShadow);
                picture::fillRect(m_image, d.x, top(d.y) + 1, d.w, 1, colour::kLight);
            } else {
                bevel(d.x, d.y, d.w, d.h, colour::kShadow, colour::kLight);
            }
            return;
        case K::Text:
            text(d.x, d.y, d.h, d.text, paletteColour(d.colour), m_image.width);
            return;
        case K::Raster:
            if (const Raster* r = raster(d.raster)) {
                blit(*r, d);
            }
            return;
        }
    }

    // Copies pixel by pixel from (srcX, srcY) on. Where the requested area reaches outside the
    // raster, the picture keeps what it had.
    void blit(const Raster& r, const DrawItem& d) {
        for (int y = 0; y < d.h; ++y) {
            for (int x = 0; x < d.w; ++x) {
                const int sx = d.srcX + x, sy = d.srcY + y;
                if (sx < 0 || sy < 0 || sx >= r.width || sy >= r.height) {
                    continue;
                }
                // Three bytes a pixel, row after row: in a raster 4 wide, pixel (1, 2) starts at
                // (2 * 4 + 1) * 3 = 27. The sum is done in size_t so that large rasters do not
                // overflow an int.
                const std::size_t i = (static_cast<std::size_t>(sy) * static_cast<std::size_t>(r.width) +
                                       static_cast<std::size_t>(sx)) *
                                      3;
                // Guards against a raster whose data is shorter than its width and height promise.
                if (i + 2 < r.rgb.size()) {
                    m_image.set(d.x + x, top(d.y + y), {r.rgb[i], r.rgb[i + 1], r.rgb[i + 2]});
                }
            }
        }
    }

    const Panels& m_panels;
    const Panel& m_panel;
    std::span<const Raster> m_rasters;
    int m_advance;
    int m_line;
    picture::Image m_image;
};

} // namespace

picture::Image drawPanelPicture(const Panels& panels, const Panel& panel, std::span<const Raster> rasters) {
    return Painter(panels, panel, rasters).paint();
}

picture::Image drawPanelPicture(const Host& host, const Panel& panel) {
    return drawPanelPicture(host.panels(), panel, host.rasters());
}

std::optional<picture::Image> drawPanelPicture(const Host& host, std::string_view title) {
    // The lookup does not leave out closed or destroyed panels, so their pictures can be drawn by
    // title too.
    const Panel* panel = host.panels().panel(title);
    if (panel == nullptr) {
        return std::nullopt;
    }
    return drawPanelPicture(host, *panel);
}

} // namespace headless
