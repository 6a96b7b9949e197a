// Rasters that panels draw, and the blits into panels.
#include "headless/services/host_access.h"

#include <utility>

namespace headless {

// ---- "RasterServices"

Raster* HostAccess::raster(LWRasterID id) {
    Host* h = host();
    return h ? live(h->rasters_, id) : nullptr;
}

LWRasterID HostAccess::rasterCreate(int width, int height, int flags) {
    Host* h = host();
    // The failure is asked for last, so a call without a host or with a bad size does not reach
    // takeRasterFailure().
    if (h == nullptr || width <= 0 || height <= 0 || h->panels_.takeRasterFailure()) {
        return 0;
    }
    Raster r;
    r.id = h->scene_.newHandle();
    r.width = width;
    r.height = height;
    r.flags = flags;
    // Three bytes per pixel, all starting at 0: a 4 by 2 raster takes 24. Widening width first
    // keeps the product out of int arithmetic.
    r.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    h->rasters_.push_back(std::move(r));
    return h->rasters_.back().id;
}

void HostAccess::rasterDestroy(LWRasterID id) {
    if (Raster* r = raster(id)) {
        r->destroyed = true;
    }
}

void HostAccess::drawRGBPixel(LWRasterID id, int x, int y, int red, int green, int blue) {
    Raster* r = raster(id);
    // Points outside the raster are dropped, which keeps the index below within rgb.
    if (r == nullptr || x < 0 || y < 0 || x >= r->width || y >= r->height) {
        return;
    }
    // Rows follow each other from y = 0: with width 4, the pixel at x = 1, y = 2 starts at byte (2
    // * 4 + 1) * 3 = 27.
    uint8_t* px = &r->rgb[(static_cast<size_t>(y) * r->width + x) * 3];
    // The casts keep the low eight bits, so 256 is stored as 0.
    px[0] = static_cast<uint8_t>(red);
    px[1] = static_cast<uint8_t>(green);
    px[2] = static_cast<uint8_t>(blue);
}

void HostAccess::blitPanel(LWRasterID id, int sx, int sy, LWPanelID panel, int dx, int dy, int w, int h) {
    if (Raster* r = raster(id)) {
        // No pixels are copied here: the raster and the panels both get the rectangle as it was
        // passed, unclipped.
        r->blits.push_back(Blit{sx, sy, panel, dx, dy, w, h});
        host()->panels_.recordBlit(panel, id, r->width, r->height, sx, sy, dx, dy, w, h);
    }
}

} // namespace headless
