/*
 * Each query fetches the host's table anew, so no table pointer outlives a call. A returned name
 * is a view of the host's own text, not a copy.
 */
#include "settings/host_queries.h"

#include "host/services.h"

std::string_view itemName(LWItemID item) {
    const LWItemInfo* items = hostServices().items;
    const char* name = items ? items->name(item) : nullptr;
    // A string_view must not be built from a null pointer.
    return name ? std::string_view(name) : std::string_view();
}

LWItemID itemParent(LWItemID item) {
    const LWItemInfo* items = hostServices().items;
    return items ? items->parent(item) : 0;
}

LWItemType itemType(LWItemID item) {
    const LWItemInfo* items = hostServices().items;
    return items ? items->type(item) : LWI_NONE;
}

bool hasPolygons(LWItemID item) {
    const LWObjectInfo* objects = hostServices().objects;
    return objects && objects->numPolygons(item) > 0;
}
