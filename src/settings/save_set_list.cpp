/*
 * Owns the module's save sets and marks the active one through each set's own Active flag.
 * Positions taken and returned here count filled slots only, so destroying a set moves later ones
 * down by one.
 */
#include "settings/save_set_list.h"

#include "settings/text.h"

#include <algorithm>

CLWData* SaveSetList::create() {
    for (auto& slot : m_Slots)
        if (slot)
            slot->Active = false;
    m_Slots.push_back(std::make_unique<CLWData>());
    return m_Slots.back().get();
}

int SaveSetList::count() const {
    return static_cast<int>(
        std::count_if(m_Slots.begin(), m_Slots.end(), [](const auto& slot) { return slot != nullptr; }));
}

CLWData* SaveSetList::at(int i) const {
    if (i < 0)
        return nullptr;
    // With slots A, empty, C, at(1) lets A lower i to 0, skips the empty slot without counting it
    // and returns C.
    for (const auto& slot : m_Slots)
        if (slot && i-- == 0)
            return slot.get();
    return nullptr;
}

int SaveSetList::indexOf(const CLWData* data) const {
    if (!data)
        return -1;
    int index = 0;
    for (const auto& slot : m_Slots) {
        if (!slot)
            continue;
        if (slot.get() == data)
            return index;
        ++index;
    }
    return -1;
}

CLWData* SaveSetList::active() const {
    for (const auto& slot : m_Slots)
        if (slot && slot->Active)
            return slot.get();
    return nullptr;
}

void SaveSetList::select(const CLWData* data) {
    // Must come before the loop, which would otherwise clear every flag for a null or unlisted
    // set.
    if (indexOf(data) < 0)
        return;
    for (auto& slot : m_Slots)
        if (slot)
            slot->Active = slot.get() == data;
}

void SaveSetList::destroy(const CLWData* data) {
    auto found = std::find_if(m_Slots.begin(), m_Slots.end(),
                              [data](const auto& slot) { return slot && slot.get() == data; });
    if (found == m_Slots.end())
        return;
    // Read before the reset, which frees the set.
    bool wasActive = (*found)->Active;
    found->reset();
    if (!wasActive)
        return;
    // With no set left, nothing becomes active and active() returns null.
    for (auto& slot : m_Slots) {
        if (slot) {
            slot->Active = true;
            return;
        }
    }
}

void SaveSetList::destroyAll() {
    m_Slots.clear();
}

void renameSaveSet(CLWData& data, std::string_view name) {
    setName(data.SaveSetName, name);
}

SaveSetList& moduleSaveSets() {
    static SaveSetList list;
    return list;
}
