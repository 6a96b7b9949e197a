#pragma once

#include "settings/clw_data.h"

#include <memory>
#include <string_view>
#include <vector>

// The module's save sets. A destroyed save set leaves an empty slot behind
// until the whole list is cleared; every operation skips empty slots.
class SaveSetList {
public:
    // Appends a save set with default settings and makes it the active one.
    CLWData* create();
    int count() const;
    CLWData* at(int i) const;
    int indexOf(const CLWData* data) const;
    CLWData* active() const;
    // An unlisted save set leaves the active one as it was.
    void select(const CLWData* data);
    // If the destroyed set was active, the first remaining one takes over.
    void destroy(const CLWData* data);
    void destroyAll();

private:
    std::vector<std::unique_ptr<CLWData>> m_Slots;
};

void renameSaveSet(CLWData& data, std::string_view name);

// The module's one list, standing for the master handler's instance.
SaveSetList& moduleSaveSets();
