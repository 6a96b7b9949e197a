#include "plugins/material_attributes.h"

#include "host/services.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

std::vector<CLWESData*>& registry() {
    static std::vector<CLWESData*> instances;
    return instances;
}

std::int64_t systemClock() {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

PosixClock g_clock = systemClock;

bool keyInUse(const MaterialKey& key) {
    const std::vector<CLWESData*>& all = registry();
    return std::any_of(all.begin(), all.end(), [&](const CLWESData* d) { return d->MaterialKey == key; });
}

// Sequences name IFL materials by key, so two live instances must never
// share one. The time is only a seed: instances made within one second take
// the following seconds (wrapping, as the low 32 bits of the time do).
MaterialKey newKey() {
    std::uint32_t seconds = static_cast<std::uint32_t>(g_clock());
    MaterialKey key{static_cast<std::int32_t>(hostServices().systemId), static_cast<std::int32_t>(seconds)};
    while (keyInUse(key))
        key.CreationTime = static_cast<std::int32_t>(++seconds);
    return key;
}

// Typed reads that stop for good at the first one that fails.
class AttributesReader {
public:
    explicit AttributesReader(const LWLoadState& state) : m_State(state) {}

    bool i4(std::int32_t& value) {
        std::int32_t read = 0;
        m_bOk = m_bOk && m_State.readI4(&m_State, &read, 1) == 1;
        if (m_bOk)
            value = read;
        return m_bOk;
    }

    bool fp(float& value) {
        float read = 0.0f;
        m_bOk = m_bOk && m_State.readFP(&m_State, &read, 1) == 1;
        if (m_bOk)
            value = read;
        return m_bOk;
    }

private:
    const LWLoadState& m_State;
    bool m_bOk = true;
};

} // namespace

CLWESData::CLWESData(LWSurfaceID surface) : MaterialKey(newKey()), Surface(surface) {
    registry().push_back(this);
}

CLWESData::~CLWESData() {
    std::vector<CLWESData*>& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

std::uint32_t CLWESData::flagBits() const {
    std::uint32_t bits = 0;
    if (TransparencyType == 1)
        bits |= kMaterialAdditive;
    if (TransparencyType == 2)
        bits |= kMaterialSubtractive;
    if (NoMipMaps == 1)
        bits |= kMaterialNoMipMaps;
    if (NoMipMapBorders == 1)
        bits |= kMaterialNoMipMapBorders;
    if (IsIFL == 1)
        bits |= kMaterialIFL;
    return bits;
}

std::uint32_t CLWESData::detailFlagBits() const {
    return DetailEnvironmentMapped == 0 ? kMaterialNoEnvironmentMap : 0;
}

void CLWESData::copyOptions(const CLWESData& from) {
    TransparencyType = from.TransparencyType;
    NoMipMaps = from.NoMipMaps;
    NoMipMapBorders = from.NoMipMapBorders;
    IsIFL = from.IsIFL;
    DetailScale = from.DetailScale;
    DetailEnvironmentMapped = from.DetailEnvironmentMapped;
}

void CLWESData::save(const LWSaveState& state) const {
    auto i4 = [&](std::int32_t value) { state.writeI4(&state, &value, 1); };
    i4(kMaterialAttributesVersion);
    const std::int32_t key[2] = {MaterialKey.SystemID, MaterialKey.CreationTime};
    state.writeI4(&state, key, 2);
    i4(TransparencyType);
    i4(NoMipMaps);
    i4(NoMipMapBorders);
    i4(IsIFL);
    state.writeFP(&state, &DetailScale, 1);
    i4(DetailEnvironmentMapped);
}

// Version 1 has the transparency and mip-map options, 2 adds the IFL switch,
// 3 the key (older data keeps the key made at creation), 4 the detail map
// options. Newer versions are read as 4.
void CLWESData::load(const LWLoadState& state) {
    AttributesReader in(state);
    std::int32_t version = 0;
    if (!in.i4(version))
        return;
    if (version > 2) {
        // Half a key would match neither the old instance nor a new one.
        ::MaterialKey key = MaterialKey;
        if (!in.i4(key.SystemID) || !in.i4(key.CreationTime))
            return;
        MaterialKey = key;
    }
    if (!in.i4(TransparencyType) || !in.i4(NoMipMaps) || !in.i4(NoMipMapBorders))
        return;
    if (version > 1 && !in.i4(IsIFL))
        return;
    if (version > 3 && in.fp(DetailScale))
        in.i4(DetailEnvironmentMapped);
}

const CLWESData* attributesOfSurface(LWSurfaceID surface) {
    if (surface == 0)
        return nullptr;
    for (const CLWESData* d : registry()) {
        if (d->Surface == surface)
            return d;
    }
    return nullptr;
}

int materialAttributesCount() {
    return static_cast<int>(registry().size());
}

const CLWESData* materialAttributesAt(int i) {
    if (i < 0 || i >= materialAttributesCount())
        return nullptr;
    return registry()[static_cast<size_t>(i)];
}

int iflMaterialAttributesCount() {
    const std::vector<CLWESData*>& all = registry();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [](const CLWESData* d) { return d->IsIFL == 1; }));
}

const CLWESData* iflMaterialAttributesAt(int i) {
    if (i < 0)
        return nullptr;
    for (const CLWESData* d : registry()) {
        if (d->IsIFL == 1 && i-- == 0)
            return d;
    }
    return nullptr;
}

void setMaterialKeyClock(PosixClock clock) {
    g_clock = clock ? clock : systemClock;
}
