#include "settings/clw_data.h"

#include "settings/text.h"

#include <algorithm>

void setDetailPixelSize(CLWData& data, int level, std::int32_t pixels) {
    if (level < 0 || level >= kMaxDetailLevels)
        return;
    data.DetailPixelSize[level] = pixels;
    data.DetailPixelSizeText[level] = decimalText(pixels);
}

void addMaterialSurface(CLWData& data, LWSurfaceID surface) {
    data.MaterialSurfaces.push_back(surface);
}

int materialSurfaceIndex(const CLWData& data, LWSurfaceID surface) {
    // Texture-map materials are entered as 0; no polygon surface may map to them.
    if (surface == 0)
        return -1;
    auto found = std::find(data.MaterialSurfaces.begin(), data.MaterialSurfaces.end(), surface);
    return found == data.MaterialSurfaces.end() ? -1
                                                : static_cast<int>(found - data.MaterialSurfaces.begin());
}

void clearMaterialSurfaces(CLWData& data) {
    data.MaterialSurfaces.clear();
}
