// What the host draws: controls as the module asks for them (a list
// calls the module for its rows), the module's own drawing into an open
// panel, and rasters blitted onto it.
#include "headless/panels/panels.h"

#include <utility>

namespace headless {

// Keeps what a panel shows: the text of its lists, the state of its controls and the picture of
// the module's own drawing. draw() handles one control, while redraw() renews the whole panel;
// both reach paint(), which calls back into the module for lists only. Drawing and blits end in
// addDrawing(), which drops them unless the panel is live and open.
void Panels::paint(Control& c) {
    if (c.kind != MultiListBoxControl) {
        return;
    }
    c.titles.clear();
    c.widths.clear();
    if (c.erased()) {
        c.rows.clear();
        return;
    }
    if (c.desc.columnWidth) {
        for (int col = 0; col < kMostListColumns; ++col) {
            const int w = c.desc.columnWidth(c.desc.data, col);
            // The first width of zero or less ends the columns: 80, 60, 0 gives two.
            if (w <= 0) {
                break;
            }
            c.widths.push_back(w);
        }
    } else {
        c.widths.push_back(c.w);
    }
    for (int col = 0; col < static_cast<int>(c.widths.size()); ++col) {
        // Row -1 asks for the column's title; a null answer becomes an empty one.
        const char* s = c.desc.cell ? c.desc.cell(c.desc.data, -1, col) : nullptr;
        c.titles.push_back(s ? s : "");
    }
    listNow(c, c.rows);
}

void Panels::draw(Panel& p, Control& c, int mode) {
    switch (mode) {
    case DR_RENDER:
        c.shown = Shown::Drawn;
        break;
    case DR_GHOST:
        c.shown = Shown::Ghosted;
        break;
    case DR_ERASE:
        c.shown = Shown::Erased;
        break;
    // A refresh keeps the shown state, so a ghosted control stays ghosted, yet it still counts as
    // a draw.
    case DR_REFRESH:
        break;
    default:
        return;
    }
    ++c.draws;
    c.lastDrawMode = mode;
    if (p.isOpen) {
        paint(c);
    }
}

void Panels::redraw(Panel& p) {
    // Cleared before onDraw runs, or each redraw would pile its items onto the previous picture.
    p.picture.clear();
    for (auto& c : p.controls) {
        paint(*c);
    }
    if (p.onDraw) {
        p.onDraw(p.id, p.userData, DR_RENDER);
    }
}

void Panels::addDrawing(LWPanelID panel, DrawItem item) {
    Panel* p = livePanel(panel);
    if (p != nullptr && p->isOpen) {
        p->picture.push_back(std::move(item));
    }
}

void Panels::recordBlit(LWPanelID panel, LWRasterID raster, int rasterW, int rasterH, int srcX, int srcY,
                        int dstX, int dstY, int w, int h) {
    DrawItem d;
    d.kind = DrawItem::Kind::Raster;
    d.raster = raster;
    d.rasterW = rasterW;
    d.rasterH = rasterH;
    d.srcX = srcX;
    d.srcY = srcY;
    d.x = dstX;
    d.y = dstY;
    d.w = w;
    d.h = h;
    addDrawing(panel, std::move(d));
}

bool Panels::takeRasterFailure() {
    // Each call uses up one pending failure: a count of 2 yields true, true, then false.
    if (failRasters_ > 0) {
        --failRasters_;
        return true;
    }
    return false;
}

} // namespace headless
