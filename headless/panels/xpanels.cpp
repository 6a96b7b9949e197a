// "LWXPanel" of the headless host: forms and views built from the module's
// description. A posted form takes the next action of the script, which
// must be a form answer.
#include "headless/host.h"
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"

#include <algorithm>

namespace headless {

using panel_values::currentPanels;

namespace {

enum class Type { None, Integer, Real, Text };

// Decides how a field's untyped pointer is read: int for "integer", double for the four real
// names, characters for "string". Other names give None, which fitted refuses and viewValue
// answers with nothing.
Type typeOf(const std::string& t) {
    if (t == "integer") {
        return Type::Integer;
    }
    if (t == "float" || t == "distance" || t == "angle" || t == "percent") {
        return Type::Real;
    }
    if (t == "string") {
        return Type::Text;
    }
    return Type::None;
}

// The alternative picked here is the one formGet later points into, so it has to agree with
// typeOf. None shares the empty string with Text.
FormValue emptyOf(Type t) {
    switch (t) {
    case Type::Integer:
        return 0;
    case Type::Real:
        return 0.0;
    default:
        return std::string();
    }
}

// A value the user typed, in the field's type; nothing when it does not fit.
std::optional<FormValue> fitted(Type t, const FormValue& v) {
    if (t == Type::Integer && std::holds_alternative<int>(v)) {
        return v;
    }
    if (t == Type::Real && std::holds_alternative<double>(v)) {
        return v;
    }
    // A whole number typed in a real field is widened, 3 becoming 3.0. The reverse is refused: an
    // integer field does not take 3.0.
    if (t == Type::Real && std::holds_alternative<int>(v)) {
        return FormValue(static_cast<double>(std::get<int>(v)));
    }
    if (t == Type::Text && std::holds_alternative<std::string>(v)) {
        return v;
    }
    return std::nullopt;
}

} // namespace

// The pointer leads into data and lasts only until describe refills that list.
const XPanel::Data* XPanel::described(unsigned int wanted) const {
    for (const Data& d : data) {
        if (d.id == wanted) {
            return &d;
        }
    }
    return nullptr;
}

// A hint wins by being present, so one with empty text hides the label from the control list.
std::string XPanel::label(unsigned int wanted) const {
    auto hint = labels.find(wanted);
    if (hint != labels.end()) {
        return hint->second;
    }
    for (const Ctl& c : controls) {
        if (c.id == wanted) {
            return c.label;
        }
    }
    return "";
}

// Searches newest first. Destroyed panels stay in the list and can still be found here, unlike in
// liveXPanel.
const XPanel* Panels::xpanel(std::string_view title) const {
    for (auto it = xpanels_.rbegin(); it != xpanels_.rend(); ++it) {
        if ((*it)->title == title) {
            return it->get();
        }
    }
    return nullptr;
}

// Turns a module's handle into a panel it may still use; 0 and the ids of destroyed panels give
// nullptr.
XPanel* Panels::liveXPanel(LWXPanelID id) {
    for (auto& x : xpanels_) {
        if (x->id == id && id != 0) {
            return x->destroyed ? nullptr : x.get();
        }
    }
    return nullptr;
}

// The described type alone decides how the module's pointer is read, so a get callback must return
// an int, a double or zero-terminated text to match. A null pointer from it means no value.
std::optional<FormValue> Panels::viewValue(const XPanel& x, unsigned int id) const {
    const XPanel::Data* d = x.described(id);
    void* p = x.get && !x.destroyed ? x.get(x.instance, id) : nullptr;
    if (d == nullptr || p == nullptr) {
        return std::nullopt;
    }
    switch (typeOf(d->type)) {
    case Type::Integer:
        return *static_cast<const int*>(p);
    case Type::Real:
        return *static_cast<const double*>(p);
    case Type::Text:
        return std::string(static_cast<const char*>(p));
    default:
        return std::nullopt;
    }
}

int Panels::viewEdit(const XPanel& x, unsigned int id, const FormValue& value) {
    const XPanel::Data* d = x.described(id);
    if (x.set == nullptr || x.destroyed) {
        return 0;
    }
    const Type t = d ? typeOf(d->type) : Type::None;
    // Converts before the call, so that an int 3 for a "distance" field reaches the module as the
    // double 3.0.
    std::optional<FormValue> v = fitted(t, value);
    if (!v) {
        // Not a described field: the value goes as it is, for the module to refuse.
        v = value;
    }
    // The callback gets a pointer into the local v, which is gone when this method returns; a
    // module that wants to keep the value has to copy it.
    if (auto* i = std::get_if<int>(&*v)) {
        return x.set(x.instance, id, i);
    }
    if (auto* f = std::get_if<double>(&*v)) {
        return x.set(x.instance, id, f);
    }
    return x.set(x.instance, id, std::get<std::string>(*v).data());
}

// Returns 1 for OK and 0 for Cancel or for a form the script does not answer. The post is counted
// and the title listed in each case.
int Panels::post(XPanel& x) {
    ++x.posts;
    opened_.push_back(x.title);
    if (script_.empty() || script_.front().kind != Action::Kind::Form) {
        fail("form " + ("\"" + x.title + "\"") + " is not answered by the script");
        return 0;
    }
    // The answer leaves the script before its values are applied, because viewEdit calls the
    // module, and a question or form raised from there must find the next action in front.
    const Action a = std::move(script_.front());
    script_.pop_front();
    if (!a.ok) {
        // A form without a Cancel button records the error but still ends as cancelled.
        if (x.dialog != LWXPDLG_OKCANCEL) {
            fail("form \"" + x.title + "\": Cancel: the form has no Cancel button");
        }
        return 0;
    }
    // Values go in one by one in script order. One that does not fit is recorded and skipped; the
    // rest still apply and the form still ends with OK.
    for (const auto& [id, value] : a.values) {
        const XPanel::Data* d = x.described(id);
        const std::optional<FormValue> v = d ? fitted(typeOf(d->type), value) : std::nullopt;
        if (!v) {
            fail("form \"" + x.title + "\": field " + std::to_string(id) + " does not take that value");
        } else if (x.type == LWXP_VIEW) {
            viewEdit(x, id, *v);
        } else {
            x.values[id] = *v;
        }
    }
    return 1;
}

// The functions behind the module's service table. They are static because the table holds plain
// function pointers, so each finds its host through currentPanels and its panel by handle. Without
// a host or a live panel they do nothing or answer 0 or null.
struct XPanelAccess {
    static Panels* ui() { return currentPanels(); }
    static XPanel* xpanel(LWXPanelID id) {
        Panels* u = ui();
        return u ? u->liveXPanel(id) : nullptr;
    }

    static LWXPanelID create(int type, const LWXPanelControl* controls) {
        Panels* u = ui();
        if (u == nullptr || (type != LWXP_VIEW && type != LWXP_FORM)) {
            return 0;
        }
        // An invalid type has already returned by now, so it does not use up one of the failures
        // asked for by failNextForms.
        if (u->failForms_ > 0) {
            --u->failForms_;
            return 0;
        }
        auto x = std::make_unique<XPanel>();
        x->id = u->scene_.newHandle();
        x->type = type;
        // The module's array ends at an entry with id 0. Its strings may be null and are copied as
        // empty text.
        for (const LWXPanelControl* c = controls; c != nullptr && c->id != 0; ++c) {
            x->controls.push_back({c->id, c->label ? c->label : "", c->controlClass ? c->controlClass : ""});
        }
        u->xpanels_.push_back(std::move(x));
        return u->xpanels_.back()->id;
    }
    // Only marks the panel. The object stays in xpanels_, so its final state can still be
    // inspected while the module's handle stops working.
    static void destroy(LWXPanelID id) {
        if (XPanel* x = xpanel(id)) {
            x->destroyed = true;
        }
    }
    static void describe(LWXPanelID id, const LWXPanelDataDesc* data, LWXPanelGetFunc* get,
                         LWXPanelSetFunc* set) {
        XPanel* x = xpanel(id);
        if (x == nullptr) {
            return;
        }
        // A new description replaces the old one together with the form's values; labels, choices
        // and user data survive.
        x->data.clear();
        x->values.clear();
        for (const LWXPanelDataDesc* d = data; d != nullptr && d->id != 0; ++d) {
            x->data.push_back({d->id, d->name ? d->name : "", d->dataType ? d->dataType : ""});
            // Each described field starts with an empty value of its type, so formGet on a field
            // never set yields 0, 0.0 or "".
            x->values[d->id] = emptyOf(typeOf(x->data.back().type));
        }
        x->get = get;
        x->set = set;
    }
    static void hint(LWXPanelID id, const LWXPanelHint* hints) {
        XPanel* x = xpanel(id);
        // The test of x sits in the loop condition, so a dead handle skips the hints altogether.
        // The array has to end with LWXPH_END.
        for (const LWXPanelHint* h = hints; x != nullptr && h != nullptr && h->tag != LWXPH_END; ++h) {
            switch (h->tag) {
            // Id 0 addresses the panel itself and sets the title that xpanel searches for; other
            // ids label a control.
            case LWXPH_LABEL:
                (h->id == 0 ? x->title : x->labels[h->id]) = h->text ? h->text : "";
                break;
            case LWXPH_CHOICES: {
                std::vector<std::string>& out = x->choices[h->id];
                // A repeated hint for the same control replaces its choices instead of adding to
                // them. The string array ends at a null pointer.
                out.clear();
                for (const char* const* s = h->strings; s != nullptr && *s != nullptr; ++s) {
                    out.emplace_back(*s);
                }
                break;
            }
            case LWXPH_DIALOG:
                x->dialog = h->value;
                break;
            default:
                break;
            }
        }
    }
    static void viewInst(LWXPanelID id, void* instance) {
        if (XPanel* x = xpanel(id)) {
            x->instance = instance;
        }
    }
    static void setData(LWXPanelID id, unsigned int control, void* data) {
        if (XPanel* x = xpanel(id)) {
            x->userData[control] = data;
        }
    }
    static void* getData(LWXPanelID id, unsigned int control) {
        XPanel* x = xpanel(id);
        if (x == nullptr) {
            return nullptr;
        }
        // Uses find rather than indexing so that asking for unset data does not add an entry.
        auto it = x->userData.find(control);
        return it == x->userData.end() ? nullptr : it->second;
    }
    // Reads the value by the field's described type, so the module must pass a pointer to match.
    // Null resets the field to empty, and an id that was not described is ignored.
    static void formSet(LWXPanelID id, unsigned int control, const void* value) {
        XPanel* x = xpanel(id);
        const XPanel::Data* d = x ? x->described(control) : nullptr;
        if (d == nullptr) {
            return;
        }
        const Type t = typeOf(d->type);
        if (value == nullptr) {
            x->values[control] = emptyOf(t);
        } else if (t == Type::Integer) {
            x->values[control] = *static_cast<const int*>(value);
        } else if (t == Type::Real) {
            x->values[control] = *static_cast<const double*>(value);
        } else {
            x->values[control] = std::string(static_cast<const char*>(value));
        }
    }
    // Answers a pointer into the stored value, not a copy. A later formSet or an answered post can
    // change what it points to, and describe destroys it.
    static const void* formGet(LWXPanelID id, unsigned int control) {
        XPanel* x = xpanel(id);
        if (x == nullptr || x->described(control) == nullptr) {
            return nullptr;
        }
        FormValue& v = x->values[control];
        if (auto* i = std::get_if<int>(&v)) {
            return i;
        }
        if (auto* f = std::get_if<double>(&v)) {
            return f;
        }
        return std::get<std::string>(v).c_str();
    }
    static int post(LWXPanelID id) {
        XPanel* x = xpanel(id);
        // A panel was found only if currentPanels gave a host, so ui() needs no second null test.
        return x ? ui()->post(*x) : 0;
    }
};

namespace {

// Filled by position: the order must follow the members of LWXPanelFuncs.
const LWXPanelFuncs kXPanelFuncs = {
    XPanelAccess::create,   XPanelAccess::destroy, XPanelAccess::describe, XPanelAccess::hint,
    XPanelAccess::viewInst, XPanelAccess::setData, XPanelAccess::getData,  XPanelAccess::formSet,
    XPanelAccess::formGet,  XPanelAccess::post,
};

} // namespace

// The cast only fits the untyped return value. The table is a const object shared by all hosts, so
// nobody may write through this pointer.
void* Panels::xpanelServices() {
    return const_cast<LWXPanelFuncs*>(&kXPanelFuncs);
}

} // namespace headless
