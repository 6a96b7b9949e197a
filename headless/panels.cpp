// "LWPanelServices" of the headless host: panels, controls, drawing, and the
// scripted user who works them.
#include "headless/panels.h"
#include "headless/host.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace headless {

namespace {

// A handle is the control's address. liveControl never casts one back; it compares it with the
// controls that exist, so a stale handle is simply not found.
LWControl* handleOf(Control* c) {
    return reinterpret_cast<LWControl*>(c);
}

// Only spaces at the end go, so a script can name an item that the module padded for looks.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

void putInt(LWCtlValue& v, int i) {
    v.kind = LWCV_INT;
    v.u.i = i;
}

void putText(LWCtlValue& v, const std::string& s) {
    // The caller may hand in a buffer, so its address and size are read from the value being
    // filled. `text` points into the string itself and holds only while that string is unchanged;
    // the buffer gets a copy cut to fit: "Panel" in a size of 4 becomes "Pan".
    char* buf = v.u.str.buf;
    const int size = v.u.str.size;
    v.kind = LWCV_TEXT;
    v.u.str.text = s.c_str();
    if (buf != nullptr && size > 0) {
        const size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
        std::memcpy(buf, s.data(), n);
        buf[n] = '\0';
    }
}

// For text, vectors and pointers `out` is left alone and the result is false.
bool numberOf(const LWCtlValue& v, double& out) {
    if (v.kind == LWCV_INT) {
        out = v.u.i;
        return true;
    }
    if (v.kind == LWCV_FLOAT) {
        out = v.u.f;
        return true;
    }
    return false;
}

// The kinds whose value lives in Control::number. What the number means differs: an index for
// choices, a row for a list box, an item ID for an LWListControl.
bool intValued(LWControlKind k) {
    switch (k) {
    case TabChoiceControl:
    case BoolControl:
    case ChoiceControl:
    case PopupControl:
    case CustomPopupControl:
    case NumControl:
    case MultiListBoxControl:
    case LWListControl:
        return true;
    default:
        return false;
    }
}

// Here the number is an index into the offered items. LWListControl is left out because it stores
// an item ID, and callers handle it apart.
bool indexed(LWControlKind k) {
    return k == TabChoiceControl || k == ChoiceControl || k == PopupControl || k == CustomPopupControl;
}

// InfoControl belongs here because the module reads and writes its text; userSets is what keeps
// the user from changing it.
bool textValued(LWControlKind k) {
    return k == EditControl || k == SaveControl || k == InfoControl;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string describeTarget(const Target& t) {
    // The occurrence counts from 0 and is shown from the second match on: the second "Size" reads
    // "Size"#1.
    return quoted(t.label) + (t.occurrence ? "#" + std::to_string(t.occurrence) : "");
}

} // namespace

// ---- Actions

std::string Action::describe() const {
    switch (kind) {
    case Kind::Click:
        return "click " + describeTarget(target);
    case Kind::Set: {
        std::string n = std::to_string(number);
        // std::to_string writes six decimals. 2.500000 is cut to 2.5, and 100.000000 to "100." and
        // then "100"; the point keeps the zeros before it from being cut.
        n.erase(n.find_last_not_of('0') + 1);
        if (!n.empty() && n.back() == '.') {
            n.pop_back();
        }
        return "set " + describeTarget(target) + " to " + n;
    }
    case Kind::SetText:
        return "set " + describeTarget(target) + " to " + quoted(text);
    case Kind::SetVector:
        return "set vector " + describeTarget(target);
    case Kind::Choose:
        return "choose " + quoted(text) + " in " + describeTarget(target);
    case Kind::Tab:
        return "tab " + quoted(text) + (target.occurrence ? "#" + std::to_string(target.occurrence) : "");
    case Kind::Select:
        return "select row " + std::to_string(static_cast<int>(number)) + " of " + describeTarget(target);
    case Kind::Answer:
        return ok ? "answer OK" : "answer Cancel";
    case Kind::Form:
        return ok ? "form OK" : "form Cancel";
    case Kind::Ok:
        return "OK";
    case Kind::Cancel:
        return "Cancel";
    case Kind::CloseWindow:
        return "close the window";
    }
    return "?";
}

namespace act {
// Each builder fills the fields its kind uses and leaves the others at their defaults. The actions
// wait in the script until a blocking panel performs them or a question takes its answer.
Action click(Target t) {
    Action a;
    a.kind = Action::Kind::Click;
    a.target = std::move(t);
    return a;
}
Action set(Target t, double value) {
    Action a;
    a.kind = Action::Kind::Set;
    a.target = std::move(t);
    a.number = value;
    return a;
}
Action set(Target t, std::string text) {
    Action a;
    a.kind = Action::Kind::SetText;
    a.target = std::move(t);
    a.text = std::move(text);
    return a;
}
Action setVector(Target t, Vec3d vector) {
    Action a;
    a.kind = Action::Kind::SetVector;
    a.target = std::move(t);
    a.vector = vector;
    return a;
}
Action choose(Target t, std::string item) {
    Action a;
    a.kind = Action::Kind::Choose;
    a.target = std::move(t);
    a.text = std::move(item);
    return a;
}
Action tab(std::string item, int occurrence) {
    Action a;
    a.kind = Action::Kind::Tab;
    // A tab action names no control. perform looks for a tab control that offers the item, and the
    // occurrence picks among those that do.
    a.target = Target("", occurrence);
    a.text = std::move(item);
    return a;
}
Action select(Target t, int row) {
    Action a;
    a.kind = Action::Kind::Select;
    a.target = std::move(t);
    // The row travels as a double and is cast back in userSets; -1 stands for no row.
    a.number = row;
    return a;
}
Action answer(bool ok) {
    Action a;
    a.kind = Action::Kind::Answer;
    a.ok = ok;
    return a;
}
Action form(std::vector<std::pair<unsigned int, FormValue>> values) {
    Action a;
    a.kind = Action::Kind::Form;
    a.values = std::move(values);
    return a;
}
Action formCancel() {
    Action a;
    a.kind = Action::Kind::Form;
    a.ok = false;
    return a;
}
Action ok() {
    Action a;
    a.kind = Action::Kind::Ok;
    return a;
}
Action cancel() {
    Action a;
    a.kind = Action::Kind::Cancel;
    return a;
}
Action closeWindow() {
    Action a;
    a.kind = Action::Kind::CloseWindow;
    return a;
}
} // namespace act

const DrawItem* Panel::drawnText(std::string_view text) const {
    // The whole text must match, and the first match wins. The pointer goes stale when the picture
    // is cleared or gets another item.
    for (const DrawItem& d : picture) {
        if (d.kind == DrawItem::Kind::Text && d.text == text) {
            return &d;
        }
    }
    return nullptr;
}

// ---- Records and queries

void Panels::script(std::vector<Action> actions) {
    // Appended behind what is still waiting, so scripts given one after another run in that order.
    for (Action& a : actions) {
        script_.push_back(std::move(a));
    }
}

void Panels::setTextMetrics(int charWidth, int textHeight) {
    // Controls are measured when they are added or relabelled, so those already there keep their
    // size. The height goes into metrics_ too, because modules read it from there.
    charWidth_ = charWidth;
    textHeight_ = textHeight;
    metrics_.textHeight = textHeight;
}

const Panel* Panels::panel(std::string_view title) const {
    // Newest first, so a panel created again under the same title hides the earlier one. Destroyed
    // panels are found too, which lets their last state be examined.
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

const Control* Panels::control(const Panel& p, const Target& t) const {
    int seen = 0;
    for (const auto& c : p.controls) {
        // && moves the count only on a matching label, so occurrence 0 is the first match and 1
        // the second.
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
    // The cast only shares the lookup; liveControl changes nothing.
    return const_cast<Panels*>(this)->liveControl(handle);
}

// The module's calls find their panel here, so a destroyed panel answers like an unknown ID. 0 is
// refused because create returns it for failure.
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
        // Controls of a destroyed panel still exist, but their handles must no longer work.
        if (p->destroyed) {
            continue;
        }
        for (auto& c : p->controls) {
            if (handleOf(c.get()) == handle) {
                return c.get();
            }
        }
    }
    return nullptr;
}

std::vector<LWItemID> Panels::sceneItems(const Control& c) const {
    std::vector<LWItemID> out;
    // A list of another type yields no items, which leaves it with "(none)" alone.
    if (c.desc.listType != LWT_LWITEM) {
        return out;
    }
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
        // The count comes from the module, so a negative one is taken as empty.
        return c.desc.count ? std::max(0, c.desc.count(c.desc.data)) : 0;
    }
    if (c.kind == LWListControl) {
        return static_cast<int>(sceneItems(c).size()) + 1;
    }
    return indexed(c.kind) ? static_cast<int>(c.items.size()) : 0;
}

std::string Panels::itemText(const Control& c, int index) const {
    // Also covers kinds without items, whose count is 0.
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
        // Index 0 is "(none)", so index 1 is the first scene item.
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
    // The number is an item ID here, not an index, so itemText cannot be used. An ID that no
    // longer finds an item gives "".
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
        // Columns end at the first width that is not positive: widths 80, 60, 0 make two columns.
        // The limit of 256 ends the loop for a callback that never returns such a width. Without
        // the callback there is one column.
        for (columns = 0; columns < 256 && c.desc.columnWidth(c.desc.data, columns) > 0; ++columns) {
        }
    }
    const int count = std::max(0, c.desc.count(c.desc.data));
    rows.resize(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
        std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        row.resize(static_cast<std::size_t>(columns));
        for (int col = 0; col < columns; ++col) {
            // Cells without text are assigned "" as well, because the rows are reused and would
            // otherwise keep what the last drawing put there.
            const char* s = c.desc.cell ? c.desc.cell(c.desc.data, r, col) : nullptr;
            row[static_cast<std::size_t>(col)].assign(s ? s : "");
        }
    }
}

// ---- Layout

void Panels::measure(Control& c) const {
    // Used only by kinds with a label in front of their field. Those that return early from the
    // switch have the label inside them or take no room for it, and keep a labelWidth of 0.
    const int label = c.label.empty() ? 0 : textWidth(c.label) + 6;
    int widest = 0;
    int sum16 = 0;
    int sum24 = 0;
    // Tabs and choices lie side by side, so their widths add up with padding for each item; a
    // popup shows one item at a time and needs only the widest.
    for (const std::string& i : c.items) {
        widest = std::max(widest, textWidth(i));
        sum16 += textWidth(i) + 16;
        sum24 += textWidth(i) + 24;
    }
    const int line = textHeight_ + 4;
    c.labelWidth = 0;
    c.h = kRowHeight;
    int field = 0;
    switch (c.kind) {
    case ButtonControl:
        c.w = textWidth(c.label) + 20;
        return;
    case BoolControl:
        c.w = 18 + textWidth(c.label);
        return;
    case BorderControl:
        c.w = std::max(0, c.desc.width);
        c.h = std::max(0, c.desc.height);
        return;
    case AreaControl:
        c.w = c.desc.width > 0 ? c.desc.width : 100;
        c.h = c.desc.height > 0 ? c.desc.height : 100;
        return;
    case MultiListBoxControl:
        c.w = c.desc.width > 0 ? c.desc.width : 200;
        // The height is given in rows, and one more is added for the titles. With no height given
        // and a text height of 12, this is (5 + 1) * 16 = 96.
        c.h = ((c.desc.height > 0 ? c.desc.height : 5) + 1) * line;
        return;
    case TabChoiceControl:
        field = sum16;
        c.h = kRowHeight + 2;
        break;
    case ChoiceControl:
        field = sum24;
        break;
    case PopupControl:
        field = std::max(40, widest + 28);
        break;
    case CustomPopupControl:
        field = c.desc.width > 0 ? c.desc.width : 100;
        break;
    case EditControl:
    case InfoControl:
        // The width is given in characters, 20 if none is set: at a charWidth_ of 7 the field is
        // 20 * 7 + 8 = 148.
        field = (c.desc.width > 0 ? c.desc.width : 20) * charWidth_ + 8;
        break;
    case SaveControl:
        field = (c.desc.width > 0 ? c.desc.width : 20) * charWidth_ + 8 + 24;
        break;
    case NumControl:
    case FloatControl:
    case AngleControl:
        field = 70;
        break;
    case FVecControl:
        field = 3 * 70 + 8;
        break;
    case LWListControl:
        field = 150;
        break;
    case TextControl:
        field = widest;
        c.h = std::max<int>(1, static_cast<int>(c.items.size())) * line;
        break;
    }
    c.labelWidth = label;
    c.w = label + field;
}

int Panels::panelW(const Panel& p) const {
    // Negative means that the module has set no width, so 0 counts as a set one. Otherwise the
    // panel reaches past its rightmost control, and grows as controls are added.
    if (p.fixedW >= 0) {
        return p.fixedW;
    }
    int w = 0;
    for (const auto& c : p.controls) {
        w = std::max(w, c->right());
    }
    return w + kLeft;
}

int Panels::panelH(const Panel& p) const {
    if (p.fixedH >= 0) {
        return p.fixedH;
    }
    int h = 0;
    for (const auto& c : p.controls) {
        h = std::max(h, c->bottom());
    }
    return h + kTop;
}

// Centred on the screen until the module places it.
void Panels::placeOnScreen(Panel& p) const {
    // `placed` is left as it is, so the panel is centred anew while its size may still change.
    // Callers that want the position to stay set the flag themselves. A panel 300 wide on a screen
    // of 1000 gets x = 350.
    if (!p.placed) {
        p.x = (metrics_.width - panelW(p)) / 2;
        p.y = (metrics_.height - panelH(p)) / 2;
    }
}

// ---- Drawing

void Panels::paint(Control& c) {
    // Only lists keep a drawn copy of what the module's callbacks supply; for the other kinds
    // there is nothing to fetch.
    if (c.kind != MultiListBoxControl) {
        return;
    }
    c.titles.clear();
    c.widths.clear();
    // An erased list shows nothing, so the callbacks are not asked either.
    if (c.erased()) {
        c.rows.clear();
        return;
    }
    if (c.desc.columnWidth) {
        // The columns must end by the same rule as in listNow, so that titles and rows have the
        // same number of cells.
        for (int col = 0; col < 256; ++col) {
            const int w = c.desc.columnWidth(c.desc.data, col);
            if (w <= 0) {
                break;
            }
            c.widths.push_back(w);
        }
    } else {
        c.widths.push_back(c.w);
    }
    for (int col = 0; col < static_cast<int>(c.widths.size()); ++col) {
        // Row -1 asks the module for the column's title.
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
    // A refresh keeps the state, so a ghosted control stays ghosted. Unknown modes leave before
    // anything is counted.
    case DR_REFRESH:
        break;
    default:
        return;
    }
    ++c.draws;
    c.lastDrawMode = mode;
    // On a closed panel the new state is only recorded; open paints the controls through redraw.
    if (p.isOpen) {
        paint(c);
    }
}

void Panels::redraw(Panel& p) {
    // The module's draw callback appends its items again, so without clearing they would pile up
    // with each redraw.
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
    // Drawing into a closed or destroyed panel leaves no trace.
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
    // The item's own rectangle is where the raster lands; where it was taken from is kept in srcX
    // and srcY.
    d.x = dstX;
    d.y = dstY;
    d.w = w;
    d.h = h;
    addDrawing(panel, std::move(d));
}

bool Panels::takeRasterFailure() {
    // Each call uses up one of the failures asked for: with 2 set, the next two calls return true
    // and the third false.
    if (failRasters_ > 0) {
        --failRasters_;
        return true;
    }
    return false;
}

// ---- Opening and closing

int Panels::open(Panel& p, int flags) {
    // Opening an open panel changes nothing and returns 0, so its running loop and result are left
    // alone.
    if (p.isOpen) {
        return 0;
    }
    p.flags = flags;
    // Set before the open callback runs, so that the callback can already draw into the panel or
    // close it.
    p.isOpen = true;
    p.closing = false;
    p.closedBy = Panel::Closing::Open;
    p.result = 0;
    ++p.opens;
    opened_.push_back(p.title);
    placeOnScreen(p);
    p.placed = true;
    if (p.onOpen) {
        p.onOpen(p.id, p.userData);
    }
    // `modal` is not set yet, so a close from the callback takes effect at once and no loop must
    // start.
    if (!p.isOpen) {
        return p.result; // its open callback closed it
    }
    redraw(p);
    if ((flags & PANF_BLOCKING) == 0) {
        return 1;
    }
    // From here on requestClose only marks the panel. The close callback then runs once, below,
    // after the event callback that asked for the close has returned.
    p.modal = true;
    while (p.isOpen && !p.closing && !script_.empty()) {
        // Taken off the script before it is performed, because the action may fire an event that
        // opens another blocking panel or asks a question, and these go on reading the same script
        // from its front.
        const Action a = std::move(script_.front());
        script_.pop_front();
        perform(p, a);
    }
    p.modal = false;
    // The script ran out before anything closed the panel. It is closed here with result 0, since
    // otherwise the blocking call could not return; closedBy tells this from a Cancel.
    if (p.isOpen && !p.closing) {
        rememberChoices(p);
        p.closing = true;
        p.closedBy = Panel::Closing::ScriptEnd;
        p.result = 0;
    }
    finishClose(p);
    return p.result;
}

void Panels::requestClose(Panel& p, Panel::Closing how, int result) {
    // The first request wins: later ones do not change how the panel was closed or its result.
    if (!p.isOpen || p.closing) {
        return;
    }
    // Must come before the close callback, after which the module may have let go of the data its
    // popups read.
    rememberChoices(p);
    p.closing = true;
    p.closedBy = how;
    p.result = result;
    if (!p.modal) {
        finishClose(p);
    }
}

// A custom popup's items come from the module, which may be gone once the
// panel has closed; what it showed last is kept while the module is there.
void Panels::rememberChoices(Panel& p) const {
    if (p.destroyed) {
        return;
    }
    for (const auto& c : p.controls) {
        if (c->kind == CustomPopupControl) {
            // Asks the module's callbacks, which is why a destroyed panel is skipped above.
            c->closedChoice = itemText(*c, c->number);
        }
    }
}

void Panels::finishClose(Panel& p) {
    if (!p.isOpen) {
        return;
    }
    // Cleared before the callback, so that a close call made from inside it does nothing.
    p.isOpen = false;
    p.closing = false;
    // A panel the module destroyed from inside its own modal loop is gone
    // for the module; it expects no more calls about it.
    if (p.onClose && !p.destroyed) {
        p.onClose(p.id, p.userData);
    }
}

// ---- The user

void Panels::fail(std::string what) {
    // Script errors are collected and the script goes on with its next action.
    errors_.push_back(std::move(what));
}

void Panels::fire(Control& c) {
    // Counted even when the control has no callback.
    ++c.events;
    if (c.event) {
        c.event(handleOf(&c), c.userData);
    }
}

bool Panels::userSets(Panel& p, Control& c, const Action& a) {
    using K = Action::Kind;
    // The control is changed only once the action has been accepted. A refusal records an error
    // and returns false, and perform then fires no event.
    const std::string what = p.title + ": " + a.describe();
    auto refuse = [&](const std::string& why) {
        fail(what + ": " + why);
        return false;
    };
    switch (a.kind) {
    case K::Click:
        return c.kind == ButtonControl || c.kind == AreaControl ? true : refuse("not a button");
    case K::Set: {
        const double v = a.number;
        // The range counts only if min is below max; equal limits, such as 0 and 0, mean no limit.
        const bool ranged = c.desc.min < c.desc.max;
        if (c.kind == BoolControl) {
            c.number = v != 0.0 ? 1 : 0;
        } else if (c.kind == NumControl) {
            // A fraction is refused and not rounded, while a whole number outside the range is
            // clamped: 15 in a range of 1 to 10 becomes 10.
            if (v != std::trunc(v)) {
                return refuse("not a whole number");
            }
            c.number = static_cast<int>(ranged ? std::clamp(v, c.desc.min, c.desc.max) : v);
        } else if (c.kind == FloatControl || c.kind == AngleControl) {
            c.real = ranged ? std::clamp(v, c.desc.min, c.desc.max) : v;
        } else if (indexed(c.kind)) {
            // An index is not clamped; one that is out of range is an error, because the user
            // could not have picked it.
            if (v != std::trunc(v) || v < 0 || v >= itemCount(c)) {
                return refuse("no such item");
            }
            c.number = static_cast<int>(v);
        } else {
            return refuse("takes no number");
        }
        return true;
    }
    case K::SetText:
        if (c.kind == InfoControl) {
            return refuse("is read only");
        }
        if (c.kind != EditControl && c.kind != SaveControl) {
            return refuse("takes no text");
        }
        c.text = a.text;
        return true;
    case K::SetVector:
        if (c.kind != FVecControl) {
            return refuse("not a vector");
        }
        c.vector = a.vector;
        return true;
    case K::Choose:
    case K::Tab: {
        // LWListControl offers items without being indexed, so it is let in here by name.
        if (!indexed(c.kind) && c.kind != LWListControl) {
            return refuse("offers no items");
        }
        const std::string wanted = trimmed(a.text);
        for (int i = 0, n = itemCount(c); i < n; ++i) {
            // Both sides are trimmed, and the first of several equal items is taken.
            if (trimmed(itemText(c, i)) == wanted) {
                if (c.kind == LWListControl) {
                    // The list stores the item's ID, with 0 for "(none)"; i = 2 is the second
                    // scene item and so entry 1.
                    c.number = i == 0 ? 0 : static_cast<int>(sceneItems(c)[i - 1]);
                } else {
                    c.number = i;
                }
                return true;
            }
        }
        return refuse("no such item");
    }
    case K::Select: {
        if (c.kind != MultiListBoxControl) {
            return refuse("not a list");
        }
        // The user can click any visible row, also one below the last row.
        const int row = static_cast<int>(a.number);
        const int rows = c.desc.count ? c.desc.count(c.desc.data) : 0;
        const int visible = c.desc.height > 0 ? c.desc.height : 5;
        // -1 clears the selection. A list 5 rows high that holds 2 rows takes 0 to 4 and refuses
        // 5; one with 8 rows takes up to 7.
        if (row < -1 || row >= std::max(rows, visible)) {
            return refuse("no such row");
        }
        c.number = row;
        paint(c); // the host redraws the list to show the selection
        return true;
    }
    default:
        return refuse("not a control action");
    }
}

void Panels::perform(Panel& p, const Action& a) {
    using K = Action::Kind;
    const std::string what = p.title + ": " + a.describe();
    switch (a.kind) {
    case K::Ok:
        if (p.flags & PANF_NOBUTT) {
            fail(what + ": the panel has no OK button");
        } else {
            requestClose(p, Panel::Closing::Ok, 1);
        }
        return;
    case K::Cancel:
        // Cancel needs PANF_CANCEL and is lost with PANF_NOBUTT, while OK is there unless
        // PANF_NOBUTT is set.
        if ((p.flags & PANF_NOBUTT) || !(p.flags & PANF_CANCEL)) {
            fail(what + ": the panel has no Cancel button");
        } else {
            requestClose(p, Panel::Closing::Cancel, 0);
        }
        return;
    case K::CloseWindow:
        // Works whatever buttons the panel has. The result is 0 as for Cancel, and closedBy keeps
        // the two apart.
        requestClose(p, Panel::Closing::Window, 0);
        return;
    case K::Answer:
    case K::Form:
        // Answers are taken by answerQuestion at the moment something is asked; one that is still
        // in the script here came too early or too late.
        fail(what + ": nothing is asked");
        return;
    default:
        break;
    }
    Control* c = nullptr;
    if (a.kind == K::Tab) {
        int seen = 0;
        for (auto& each : p.controls) {
            if (each->kind != TabChoiceControl) {
                continue;
            }
            const auto& items = each->items;
            const bool offers = std::any_of(items.begin(), items.end(), [&](const std::string& i) {
                return trimmed(i) == trimmed(a.text);
            });
            // Only tab controls that offer the item are counted, so occurrence 1 is the second of
            // those and not the panel's second tab control.
            if (offers && seen++ == a.target.occurrence) {
                c = each.get();
                break;
            }
        }
    } else {
        c = const_cast<Control*>(control(p, a.target));
    }
    if (c == nullptr) {
        fail(what + ": no such control");
        return;
    }
    // A user cannot work a ghosted or erased control, so the action fails before any value
    // changes.
    if (!c->drawn()) {
        fail(what + (c->ghosted() ? ": the control is ghosted" : ": the control is erased"));
        return;
    }
    // The value is stored first, so the event callback already reads the new one.
    if (userSets(p, *c, a)) {
        fire(*c);
    }
}

std::optional<bool> Panels::answerQuestion(const std::string& title) {
    // The answer must be the very next action. Any other action stays in the script for the panel
    // it was meant for.
    if (!script_.empty() && script_.front().kind == Action::Kind::Answer) {
        const bool ok = script_.front().ok;
        script_.pop_front();
        return ok;
    }
    // A missing answer is an error only while a script is at work: a modal panel is running or
    // actions are left. Without either, the empty result alone tells the caller that nobody
    // answered.
    const bool running = std::any_of(panels_.begin(), panels_.end(), [](const auto& p) { return p->modal; });
    if (running || !script_.empty()) {
        fail("question " + quoted(title) + " is not answered by the script");
    }
    return std::nullopt;
}

// ---- The service tables

struct PanelAccess {
    // The service functions are plain callbacks without a context argument, so each one finds its
    // host here at call time. Without a current host they return 0 or null, or do nothing.
    static Panels* ui() {
        Host* h = Host::current();
        return h ? &h->panels() : nullptr;
    }
    static Panel* panel(LWPanelID id) {
        Panels* u = ui();
        return u ? u->livePanel(id) : nullptr;
    }
    static Control* control(LWControl* handle) {
        Panels* u = ui();
        return u ? u->liveControl(handle) : nullptr;
    }
    static Panel* owner(Control* c) {
        // Needs a control that `control` has just found, which also means that there is a host.
        for (auto& p : ui()->panels_) {
            for (auto& each : p->controls) {
                if (each.get() == c) {
                    return p.get();
                }
            }
        }
        return nullptr;
    }

    static LWPanelID create(const char* title) {
        Panels* u = ui();
        if (u == nullptr) {
            return 0;
        }
        // Panel failures asked for are used up one at a time, and the module sees the same 0 as
        // when there is no host.
        if (u->failPanels_ > 0) {
            --u->failPanels_;
            return 0;
        }
        auto p = std::make_unique<Panel>();
        p->id = u->scene_.newHandle();
        p->title = title ? title : "";
        u->panels_.push_back(std::move(p));
        return u->panels_.back()->id;
    }
    static void destroy(LWPanelID id) {
        if (Panel* p = panel(id)) {
            // The order matters. An idle panel closes here with its close callback; one in its
            // modal loop is only marked, and the flag set next keeps the callback from running
            // when the loop ends. The Panel object stays in the list, so the loop's reference to
            // it holds.
            ui()->requestClose(*p, Panel::Closing::ByModule, 0);
            p->destroyed = true;
        }
    }
    static int open(LWPanelID id, int flags) {
        Panel* p = panel(id);
        return p ? ui()->open(*p, flags) : 0;
    }
    static void close(LWPanelID id) {
        if (Panel* p = panel(id)) {
            ui()->requestClose(*p, Panel::Closing::ByModule, 0);
        }
    }
    static int get(LWPanelID id, int attribute, LWCtlValue* v) {
        Panel* p = panel(id);
        if (p == nullptr || v == nullptr) {
            return 0;
        }
        Panels& u = *ui();
        // A panel without a place is centred for this answer only, so it is centred again if
        // controls added later change its size.
        if ((attribute == PAN_X || attribute == PAN_Y) && !p->placed) {
            u.placeOnScreen(*p);
        }
        switch (attribute) {
        case PAN_X:
            putInt(*v, p->x);
            return 1;
        case PAN_Y:
            putInt(*v, p->y);
            return 1;
        case PAN_W:
            putInt(*v, u.panelW(*p));
            return 1;
        case PAN_H:
            putInt(*v, u.panelH(*p));
            return 1;
        case PAN_TITLE:
            putText(*v, p->title);
            return 1;
        case PAN_USERDATA:
            v->kind = LWCV_POINTER;
            v->u.ptr = p->userData;
            return 1;
        case PAN_USEROPEN:
        case PAN_USERCLOSE:
            v->kind = LWCV_HOOK;
            // Both callbacks share one hook type, so the attribute alone picks between them here
            // and in set.
            v->u.hook = attribute == PAN_USEROPEN ? p->onOpen : p->onClose;
            return 1;
        case PAN_USERDRAW:
            v->kind = LWCV_DRAWHOOK;
            v->u.drawHook = p->onDraw;
            return 1;
        default:
            return 0;
        }
    }
    static int set(LWPanelID id, int attribute, const LWCtlValue* v) {
        Panel* p = panel(id);
        if (p == nullptr || v == nullptr) {
            return 0;
        }
        double n = 0.0;
        // Integers and floats are both taken; the casts below drop a fraction.
        const bool number = numberOf(*v, n);
        switch (attribute) {
        case PAN_X:
        case PAN_Y:
            if (!number) {
                return 0;
            }
            // Centred first, so that setting one coordinate leaves the other in the middle. With a
            // panel of 300 by 200 on a screen of 1000 by 800, setting only x to 10 leaves y at
            // 300.
            if (!p->placed) {
                ui()->placeOnScreen(*p);
                p->placed = true;
            }
            (attribute == PAN_X ? p->x : p->y) = static_cast<int>(n);
            return 1;
        case PAN_W:
        case PAN_H:
            // Negative sizes are refused because in fixedW and fixedH they mean that no size was
            // set.
            if (!number || n < 0) {
                return 0;
            }
            (attribute == PAN_W ? p->fixedW : p->fixedH) = static_cast<int>(n);
            return 1;
        case PAN_USERDATA:
            // The value is a union, so its kind must fit before the member is read. The same goes
            // for the callbacks below.
            if (v->kind != LWCV_POINTER) {
                return 0;
            }
            p->userData = v->u.ptr;
            return 1;
        case PAN_USEROPEN:
        case PAN_USERCLOSE:
            if (v->kind != LWCV_HOOK) {
                return 0;
            }
            (attribute == PAN_USEROPEN ? p->onOpen : p->onClose) = v->u.hook;
            return 1;
        case PAN_USERDRAW:
            if (v->kind != LWCV_DRAWHOOK) {
                return 0;
            }
            p->onDraw = v->u.drawHook;
            return 1;
        default:
            return 0;
        }
    }

    static LWControl* addControl(LWPanelID id, LWControlKind kind, const char* label,
                                 const LWControlDesc* desc) {
        Panel* p = panel(id);
        // The range test relies on TabChoiceControl being the first kind and AreaControl the last.
        if (p == nullptr || kind < TabChoiceControl || kind > AreaControl) {
            return nullptr;
        }
        auto c = std::make_unique<Control>();
        c->kind = kind;
        c->label = label ? label : "";
        if (desc != nullptr) {
            // The description is kept, with its callbacks and data pointer, and these are called
            // as long as the control is in use. The item texts are copied, up to the ending null,
            // so the module need not keep its array.
            c->desc = *desc;
            for (const char* const* i = desc->items; i != nullptr && *i != nullptr; ++i) {
                c->items.emplace_back(*i);
            }
        }
        c->desc.items = nullptr; // copied above
        if (kind == MultiListBoxControl) {
            // A new list has no row selected; 0 would be its first row.
            c->number = -1;
        }
        // Must come before the control is stored, because the next control is placed below this
        // one's measured height.
        ui()->measure(*c);
        c->x = kLeft;
        // Below the control added last, at whatever place the module has moved it to since.
        c->y = p->controls.empty() ? kTop : p->controls.back()->bottom() + kGap;
        p->controls.push_back(std::move(c));
        return handleOf(p->controls.back().get());
    }

    static int ctlGet(LWControl* handle, int attribute, LWCtlValue* v) {
        Control* c = control(handle);
        if (c == nullptr || v == nullptr) {
            return 0;
        }
        switch (attribute) {
        case CTL_VALUE:
            if (intValued(c->kind)) {
                putInt(*v, c->number);
            } else if (c->kind == FloatControl || c->kind == AngleControl) {
                v->kind = LWCV_FLOAT;
                v->u.f = c->real;
            } else if (textValued(c->kind)) {
                putText(*v, c->text);
            } else if (c->kind == FVecControl) {
                v->kind = LWCV_VEC;
                std::copy(c->vector.begin(), c->vector.end(), v->u.vec);
            } else {
                // Buttons, texts, borders and areas hold no value to read.
                return 0;
            }
            return 1;
        case CTL_LABEL:
            putText(*v, c->label);
            return 1;
        case CTL_X:
            putInt(*v, c->x);
            return 1;
        case CTL_Y:
            putInt(*v, c->y);
            return 1;
        case CTL_W:
            putInt(*v, c->w);
            return 1;
        case CTL_H:
            putInt(*v, c->h);
            return 1;
        case CTL_LABELWIDTH:
            putInt(*v, c->labelWidth);
            return 1;
        case CTL_USERDATA:
            v->kind = LWCV_POINTER;
            v->u.ptr = c->userData;
            return 1;
        case CTL_USEREVENT:
            v->kind = LWCV_EVENT;
            v->u.event = c->event;
            return 1;
        default:
            return 0;
        }
    }

    static int ctlSet(LWControl* handle, int attribute, const LWCtlValue* v) {
        Control* c = control(handle);
        if (c == nullptr || v == nullptr) {
            return 0;
        }
        double n = 0.0;
        const bool number = numberOf(*v, n);
        switch (attribute) {
        case CTL_VALUE:
            if (intValued(c->kind) && number) {
                // Any number but 0 switches a BoolControl on and is stored as 1. Unlike the user's
                // input in userSets, values from the module are not held to the range and fire no
                // event.
                c->number = c->kind == BoolControl ? (n != 0.0 ? 1 : 0) : static_cast<int>(n);
            } else if ((c->kind == FloatControl || c->kind == AngleControl) && number) {
                c->real = n;
            } else if (textValued(c->kind) && v->kind == LWCV_TEXT) {
                // The text is copied, so the module's buffer may go after the call; null becomes
                // "".
                c->text = v->u.str.text ? v->u.str.text : "";
            } else if (c->kind == FVecControl && v->kind == LWCV_VEC) {
                std::copy(v->u.vec, v->u.vec + 3, c->vector.begin());
            } else {
                return 0;
            }
            return 1;
        case CTL_LABEL:
            if (v->kind != LWCV_TEXT) {
                return 0;
            }
            c->label = v->u.str.text ? v->u.str.text : "";
            // The label takes part in the control's width. Neighbouring controls are not moved.
            ui()->measure(*c);
            return 1;
        case CTL_X:
        case CTL_Y:
            if (!number) {
                return 0;
            }
            (attribute == CTL_X ? c->x : c->y) = static_cast<int>(n);
            return 1;
        case CTL_USERDATA:
            if (v->kind != LWCV_POINTER) {
                return 0;
            }
            c->userData = v->u.ptr;
            return 1;
        case CTL_USEREVENT:
            if (v->kind != LWCV_EVENT) {
                return 0;
            }
            c->event = v->u.event;
            return 1;
        default:
            return 0;
        }
    }

    static void draw(LWControl* handle, int mode) {
        if (Control* c = control(handle)) {
            // `owner` finds a panel because `control` has just found the control in one.
            ui()->draw(*owner(c), *c, mode);
        }
    }

    // ---- Drawing into a panel
    static void add(LWPanelID id, DrawItem d) {
        if (Panels* u = ui()) {
            u->addDrawing(id, std::move(d));
        }
    }
    static DrawItem item(DrawItem::Kind kind, int x, int y, int w, int h, int colour) {
        DrawItem d;
        d.kind = kind;
        d.x = x;
        d.y = y;
        d.w = w;
        d.h = h;
        d.colour = colour;
        return d;
    }
    static void drawPixel(LWPanelID id, int x, int y, int colour) {
        add(id, item(DrawItem::Kind::Pixel, x, y, 1, 1, colour));
    }
    static void drawLine(LWPanelID id, int x1, int y1, int x2, int y2, int colour) {
        // A line keeps its end as an offset, which may be negative: from (10, 20) to (4, 25) gives
        // w = -6 and h = 5.
        add(id, item(DrawItem::Kind::Line, x1, y1, x2 - x1, y2 - y1, colour));
    }
    static void drawBox(LWPanelID id, int x, int y, int w, int h, int colour) {
        add(id, item(DrawItem::Kind::Box, x, y, w, h, colour));
    }
    static void drawRGBBox(LWPanelID id, int x, int y, int w, int h, int red, int green, int blue) {
        // The colour index stays 0, since the colour is carried in `rgb`.
        DrawItem d = item(DrawItem::Kind::RGBBox, x, y, w, h, 0);
        d.rgb = {red, green, blue};
        add(id, std::move(d));
    }
    static void drawBorder(LWPanelID id, int style, int x, int y, int w, int h) {
        Panel* p = panel(id);
        if (p != nullptr) {
            // A width of 0 stands for the panel's whole width as it is now. The border's style
            // travels in the colour field.
            add(id, item(DrawItem::Kind::Border, x, y, w == 0 ? ui()->panelW(*p) : w, h, style));
        }
    }
    static void drawText(LWPanelID id, int x, int y, int colour, const char* text) {
        Panels* u = ui();
        if (u == nullptr || text == nullptr) {
            return;
        }
        // The item gets the text's measured size, so that its extent can be compared with that of
        // other items.
        DrawItem d = item(DrawItem::Kind::Text, x, y, u->textWidth(text), u->textHeight_, colour);
        d.text = text;
        add(id, std::move(d));
    }
    static int textWidth(LWPanelID, const char* text) {
        Panels* u = ui();
        // The panel ID is not needed: one set of text metrics holds for the whole host.
        return u && text ? u->textWidth(text) : 0;
    }
    static int textHeight(LWPanelID, const char*) {
        Panels* u = ui();
        return u ? u->textHeight_ : 0;
    }
    static const LWDisplayMetrics* dispMetrics() {
        // Without a host the module still gets a valid pointer, to metrics that are all zero.
        static const LWDisplayMetrics none{};
        Panels* u = ui();
        return u ? &u->metrics_ : &none;
    }
};

namespace {

// Filled by position, so the order must follow the fields of LWDrawFuncs.
const LWDrawFuncs kDrawFuncs = {
    PanelAccess::drawPixel,  PanelAccess::drawLine,   PanelAccess::drawBox,
    PanelAccess::drawRGBBox, PanelAccess::drawBorder, PanelAccess::drawText,
    PanelAccess::textWidth,  PanelAccess::textHeight, PanelAccess::dispMetrics,
};

// Not const: the module keeps its lookup in `globalFun`.
LWPanelFuncs g_panelFuncs = {
    PanelAccess::create, PanelAccess::destroy,    PanelAccess::open,   PanelAccess::close,  PanelAccess::get,
    PanelAccess::set,    PanelAccess::addControl, PanelAccess::ctlGet, PanelAccess::ctlSet, PanelAccess::draw,
    &kDrawFuncs,         Host::global(),
};

} // namespace

void* Panels::panelServices() {
    // One table serves every host, because its functions look up the current one on each call.
    return &g_panelFuncs;
}

} // namespace headless
