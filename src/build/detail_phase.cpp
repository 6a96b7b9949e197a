#include "build/phases.h"

#include "build/detail_levels.h"

#include <string>

std::uint32_t billboardWord(const CLWData& data, int level) {
    auto bits = [](std::int32_t value, std::uint32_t mask, int shift) {
        return (static_cast<std::uint32_t>(value) & mask) << shift;
    };
    std::uint32_t word = bits(data.BillboardEquatorSteps[level], 0x7F, 0);
    word |= bits(data.BillboardPolarSteps[level], 0x3F, 7);
    word |= bits(KSH::truncateToInt32(data.BillboardPolarAngle[level] * 64.0f), 0x3F, 13);
    word |= bits(data.BillboardDetailLevel[level], 0xF, 19);
    // The dimension itself in eight bits, so 256 and 512 come out as 0.
    word |= bits(data.BillboardTextureSize[level], 0xFF, 23);
    // The top bit is the level's "Include poles" switch.
    if (data.BillboardIncludePoles[level] != 0)
        word |= 0x80000000u;
    return word;
}

void detailPhase(BuildState& state) {
    KSH::Shape& shape = state.shape;
    const int levels = detailLevelCount(state.data);
    for (int d = 0; d < levels; ++d) {
        KSH::Detail detail;
        detail.nameIndex = shape.addName("Detail-" + std::to_string(d + 1));
        // Honoured even with a single level, unlike in the object phase.
        if (state.data.DetailIsBillboard[d] == 1) {
            detail.subShapeIndex = -1;
            detail.objectDetailIndex = static_cast<std::int32_t>(billboardWord(state.data, d));
        } else {
            detail.subShapeIndex = 0;
            detail.objectDetailIndex = d;
        }
        detail.size = static_cast<float>(state.data.DetailPixelSize[d]);
        detail.reserved1 = -1.0f;
        detail.reserved2 = -1.0f;
        // Every mesh of the shape so far, so all visible details carry the same total.
        for (const KSH::Mesh& mesh : shape.meshes)
            detail.polygonCount += mesh.triangleCount();
        shape.details.push_back(detail);
    }
}
