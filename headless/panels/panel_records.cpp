// The panels and controls the module made, looked up by title, label,
// kind and handle, and the items and rows a control offers the user.
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"
#include "headless/scene.h"

#include <algorithm>

namespace headless {

using namespace panel_values;

// Compares the whole text, case included, and returns the first match in drawing order. The
// pointer refers into the panel's picture, so it holds only until that list changes.
const DrawItem* Panel::drawnText(std::string_view text) const {
    for (const DrawItem& d : picture) {
        if (d.kind == DrawItem::Kind::Text && d.text == text) {
            return &d;
        }
    }
    return nullptr;
}

// Appends to what is still waiting. A blocking open() takes actions from the front, so several
// calls play in the order they were made.
void Panels::script(std::vector<Action> actions) {
    for (Action& a : actions) {
        script_.push_back(std::move(a));
    }
}

void Panels::setTextMetrics(int charWidth, int textHeight) {
    charWidth_ = charWidth;
    textHeight_ = textHeight;
    // The height is kept twice, since the module can ask for it through textHeight() or through
    // the display metrics; both must agree.
    metrics_.textHeight = textHeight;
}

const Panel* Panels::panel(std::string_view title) const {
    // Searches backwards, so of several panels with the same title the newest is found.
    for (auto it = panels_.rbegin(); it != panels_.rend(); ++it) {
        if ((*it)->title == title) {
            return it->get();
        }
    }
    return nullptr;
}

const Panel* Panels::panel(LWPanelID id) const {
    for (const auto& p : panels_) {
        if (p->id == id) {
            return p.get();
        }
    }
    return nullptr;
}

// Occurrences count from 0, and only controls with a matching label are counted. For occurrence 1
// the first match compares 0 with 1 and moves on, and the second compares 1 with 1 and is
// returned.
const Control* Panels::control(const Panel& p, const Target& t) const {
    int seen = 0;
    for (const auto& c : p.controls) {
        if (c->label == t.label && seen++ == t.occurrence) {
            return c.get();
        }
    }
    return nullptr;
}

const Control* Panels::control(const Panel& p, LWControlKind kind, int occurrence) const {
    int seen = 0;
    for (const auto& c : p.controls) {
        if (c->kind == kind && seen++ == occurrence) {
            return c.get();
        }
    }
    return nullptr;
}

const Control* Panels::control(LWControl* handle) const {
    // liveControl() changes nothing, so the cast only lets both versions share one search.
    return const_cast<Panels*>(this)->liveControl(handle);
}

// The lookup behind the module's calls: id 0 and destroyed panels give null, so a call made with
// an old id has no effect.
Panel* Panels::livePanel(LWPanelID id) {
    for (auto& p : panels_) {
        if (p->id == id && id != 0) {
            return p->destroyed ? nullptr : p.get();
        }
    }
    return nullptr;
}

Control* Panels::liveControl(LWControl* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    for (auto& p : panels_) {
        if (p->destroyed) {
            continue;
        }
        for (auto& c : p->controls) {
            // The handle is only compared with those of existing controls and never followed, so a
            // stale one is simply not found.
            if (handleOf(c.get()) == handle) {
                return c.get();
            }
        }
    }
    return nullptr;
}

std::vector<LWItemID> Panels::sceneItems(const Control& c) const {
    std::vector<LWItemID> out;
    if (c.desc.listType != LWT_LWITEM) {
        return out;
    }
    // The order of the scene's items is the order the user sees; itemText() relies on it to turn
    // an index into an item.
    for (const Item& i : scene_.items) {
        if (i.type == c.desc.itemType) {
            out.push_back(i.id);
        }
    }
    return out;
}

// An item list offers "(none)" first, then the scene's items of its type.
int Panels::itemCount(const Control& c) const {
    if (c.kind == CustomPopupControl) {
        // The count comes from the module, so a negative one is taken as an empty list.
        return c.desc.count ? std::max(0, c.desc.count(c.desc.data)) : 0;
    }
    if (c.kind == LWListControl) {
        return static_cast<int>(sceneItems(c).size()) + 1;
    }
    return indexed(c.kind) ? static_cast<int>(c.items.size()) : 0;
}

std::string Panels::itemText(const Control& c, int index) const {
    // Everything below indexes without a further check and depends on this one. For a custom popup
    // it asks the module for its count each time.
    if (index < 0 || index >= itemCount(c)) {
        return "";
    }
    if (c.kind == CustomPopupControl) {
        const char* s = c.desc.itemName ? c.desc.itemName(c.desc.data, index) : nullptr;
        return s ? s : "";
    }
    if (c.kind == LWListControl) {
        if (index == 0) {
            return "(none)";
        }
        // Index 0 is "(none)", so index 1 is the first scene item, at place 0.
        const Item* i = scene_.find(sceneItems(c)[index - 1]);
        return i ? i->name : "";
    }
    return c.items[index];
}

std::vector<std::string> Panels::choices(const Control& c) const {
    std::vector<std::string> out;
    for (int i = 0, n = itemCount(c); i < n; ++i) {
        out.push_back(itemText(c, i));
    }
    return out;
}

std::string Panels::choiceText(const Control& c) const {
    // In an item list the number holds the chosen item's id, not its place in the list, so it must
    // not go through itemText(). An item no longer in the scene shows as empty.
    if (c.kind == LWListControl) {
        if (c.number == 0) {
            return "(none)";
        }
        const Item* i = scene_.find(static_cast<LWItemID>(c.number));
        return i ? i->name : "";
    }
    return itemText(c, c.number);
}

Table Panels::listNow(const Control& c) const {
    Table rows;
    listNow(c, rows);
    return rows;
}

// In place: a list is drawn again after every change the user makes, and
// building every row anew each time made editing a long list quadratic in
// allocations.
void Panels::listNow(const Control& c, Table& rows) const {
    if (c.kind != MultiListBoxControl || c.desc.count == nullptr) {
        rows.clear();
        return;
    }
    int columns = 1;
    if (c.desc.columnWidth) {
        // Columns are counted by asking for widths until one is not positive or the limit is
        // reached. A first width of 0 gives rows without cells; without the callback there is one
        // column.
        for (columns = 0; columns < kMostListColumns && c.desc.columnWidth(c.desc.data, columns) > 0;
             ++columns) {
        }
    }
    const int count = std::max(0, c.desc.count(c.desc.data));
    // Resizing keeps the rows and strings already there, so their memory is used again by the
    // assign below.
    rows.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        row.resize(static_cast<std::size_t>(columns));
        for (int col = 0; col < columns; ++col) {
            const char* s = c.desc.cell ? c.desc.cell(c.desc.data, r, col) : nullptr;
            // The text is copied before the next callback runs, so the module may return the same
            // buffer for each cell. Null becomes an empty cell.
            row[static_cast<std::size_t>(col)].assign(s ? s : "");
        }
    }
}

} // namespace headless
