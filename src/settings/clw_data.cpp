/*
 * Keeps the detail-level settings within their fixed arrays and maintains the list of host
 * surfaces by material. A surface's position in that list is its material index, so surfaces must
 * be added in material order and the list cleared before another one is gathered.
 */
#include "settings/clw_data.h"

#include "settings/text.h"

#include <algorithm>

std::int32_t limitedTotalLevels(std::int32_t totalLevelsOfDetail) {
    return std::clamp(totalLevelsOfDetail, 0, kMaxDetailLevels - 1);
}

int detailListRows(const CLWData& data) {
    const std::int32_t total = limitedTotalLevels(data.TotalLevelsOfDetail);
    // A total of 1 gives 2 rows; 40 is first limited to 31 and gives 32.
    return total == 0 ? 0 : total + 1;
}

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
    // A surface entered twice answers with its first position.
    auto found = std::find(data.MaterialSurfaces.begin(), data.MaterialSurfaces.end(), surface);
    return found == data.MaterialSurfaces.end() ? -1
                                                : static_cast<int>(found - data.MaterialSurfaces.begin());
}

void clearMaterialSurfaces(CLWData& data) {
    data.MaterialSurfaces.clear();
}
