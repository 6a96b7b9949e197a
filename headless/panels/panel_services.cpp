// "LWPanelServices" of the headless host: the C tables the module calls to
// make panels and controls, read and set their values and draw into them.
#include "headless/host.h"
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"

#include <algorithm>
#include <memory>

namespace headless {

using namespace panel_values;

// Null when no host is current. The table's functions then return 0 or null or do nothing.
Panels* panel_values::currentPanels() {
    Host* h = Host::current();
    return h ? &h->panels() : nullptr;
}

// The functions behind the C tables. They hold no state and look up the current host at each call,
// so one table serves whichever host is current. Ids and handles pass through panel() and
// control(), which give null for anything unknown or destroyed.
struct PanelAccess {
    static Panels* ui() { return currentPanels(); }
    static Panel* panel(LWPanelID id) {
        Panels* u = ui();
        return u ? u->livePanel(id) : nullptr;
    }
    static Control* control(LWControl* handle) {
        Panels* u = ui();
        return u ? u->liveControl(handle) : nullptr;
    }
    // Expects a control that control() has just found; the current panels are used here without a
    // test for null.
    static Panel* owner(Control* c) {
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
        // Counts down the failures asked for: with 2 set, the next two calls return 0 and the
        // third makes a panel.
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
    // Closes the panel if it is open and marks its record, which stays in the list so that it can
    // still be looked at afterwards.
    static void destroy(LWPanelID id) {
        if (Panel* p = panel(id)) {
            // The close must come before the mark, because rememberChoices() skips destroyed
            // panels. Outside a modal loop the close callback runs here. Inside one, only the
            // request is noted, and finishClose() later sees the mark and leaves the callback out.
            ui()->requestClose(*p, Panel::Closing::ByModule, 0);
            p->destroyed = true;
        }
    }
    static int open(LWPanelID id, int flags) {
        Panel* p = panel(id);
        return p ? ui()->open(*p, flags) : 0;
    }
    // Unlike destroy(), this leaves the id valid, so the module can open the panel again. A panel
    // that is not open is left as it is.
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
        // A position asked for before the first opening is worked out on the spot. The panel is
        // not marked as placed, so the next query works it out again until open() or set() marks
        // it.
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
            // Both callbacks have the same type, so they share one kind of value; the attribute
            // decides which of them is meant.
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
    // Returns 1 when the value was stored and 0 for an unknown panel, an unknown attribute or a
    // value of the wrong kind, in which case nothing changes.
    static int set(LWPanelID id, int attribute, const LWCtlValue* v) {
        Panel* p = panel(id);
        if (p == nullptr || v == nullptr) {
            return 0;
        }
        double n = 0.0;
        const bool number = numberOf(*v, n);
        switch (attribute) {
        case PAN_X:
        case PAN_Y:
            if (!number) {
                return 0;
            }
            // Setting one coordinate needs a sensible other one. With only PAN_X given, the panel
            // is placed first and x then replaced, so y keeps its placed value.
            if (!p->placed) {
                ui()->placeOnScreen(*p);
                p->placed = true;
            }
            (attribute == PAN_X ? p->x : p->y) = static_cast<int>(n);
            return 1;
        case PAN_W:
        case PAN_H:
            // Negative sizes are refused, while 0 is accepted. The fraction is cut off: 120.9
            // becomes 120.
            if (!number || n < 0) {
                return 0;
            }
            (attribute == PAN_W ? p->fixedW : p->fixedH) = static_cast<int>(n);
            return 1;
        case PAN_USERDATA:
            // The value is a union, so its kind must be checked before a member is read; the same
            // holds for the callbacks below.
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
        // The test relies on TabChoiceControl being the first kind and AreaControl the last; a
        // kind outside that span is refused.
        if (p == nullptr || kind < TabChoiceControl || kind > AreaControl) {
            return nullptr;
        }
        auto c = std::make_unique<Control>();
        c->kind = kind;
        c->label = label ? label : "";
        if (desc != nullptr) {
            c->desc = *desc;
            // The module's array ends with a null pointer. The texts are copied, so the array need
            // not live longer than this call.
            for (const char* const* i = desc->items; i != nullptr && *i != nullptr; ++i) {
                c->items.emplace_back(*i);
            }
        }
        c->desc.items = nullptr; // copied above
        if (kind == MultiListBoxControl) {
            // No row is selected at first; 0 would mean the first row.
            c->number = -1;
        }
        // Measured once the kind, label and items are set. It has to happen before the next
        // control is added, which is placed below this one's bottom.
        ui()->measure(*c);
        c->x = kLeft;
        // Stacks each control under the one added before it, wherever the module has moved that
        // one since. The first goes to the top.
        c->y = p->controls.empty() ? kTop : p->controls.back()->bottom() + kGap;
        p->controls.push_back(std::move(c));
        // c is empty after the move, so the handle is taken from the stored control. The control
        // is held by pointer, so its address stays the same as the list grows.
        return handleOf(p->controls.back().get());
    }

    static int ctlGet(LWControl* handle, int attribute, LWCtlValue* v) {
        Control* c = control(handle);
        if (c == nullptr || v == nullptr) {
            return 0;
        }
        switch (attribute) {
        case CTL_VALUE:
            // The control's kind decides which field holds its value and which kind of value the
            // module gets back. A control without a value gives 0 and leaves v untouched.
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

    // Stores what the module sets without calling the control's event callback. Label width, width
    // and height can be read with ctlGet() but not set, so they end in the default case.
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
                // A check box stores just 0 or 1, so 0.5 counts as on, where the plain cast would
                // give 0. For the other kinds the fraction is cut off: 2.7 becomes 2.
                c->number = c->kind == BoolControl ? (n != 0.0 ? 1 : 0) : static_cast<int>(n);
            } else if ((c->kind == FloatControl || c->kind == AngleControl) && number) {
                c->real = n;
            } else if (textValued(c->kind) && v->kind == LWCV_TEXT) {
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
            // The measurements belong to the old label until this runs.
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
            // owner() finds a panel here, since control() only returns controls that belong to
            // one.
            ui()->draw(*owner(c), *c, mode);
        }
    }

    // ---- Drawing into a panel
    static void add(LWPanelID id, DrawItem d) {
        // Adds the item to the panel's list; nothing is painted until a picture is made from it.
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
        // The end point is kept as a signed offset in w and h, and the painter adds it back to the
        // start.
        add(id, item(DrawItem::Kind::Line, x1, y1, x2 - x1, y2 - y1, colour));
    }
    static void drawBox(LWPanelID id, int x, int y, int w, int h, int colour) {
        add(id, item(DrawItem::Kind::Box, x, y, w, h, colour));
    }
    static void drawRGBBox(LWPanelID id, int x, int y, int w, int h, int red, int green, int blue) {
        DrawItem d = item(DrawItem::Kind::RGBBox, x, y, w, h, 0);
        // The channels are kept as given, even outside 0 to 255; they are clamped when painted.
        // The colour number 0 passed above is not used for this kind.
        d.rgb = {red, green, blue};
        add(id, std::move(d));
    }
    static void drawBorder(LWPanelID id, int style, int x, int y, int w, int h) {
        Panel* p = panel(id);
        if (p != nullptr) {
            // A width of 0 stands for the panel's width at the time of the call. The style travels
            // in the colour field, which the painter does not read for borders.
            add(id, item(DrawItem::Kind::Border, x, y, w == 0 ? ui()->panelW(*p) : w, h, style));
        }
    }
    static void drawText(LWPanelID id, int x, int y, int colour, const char* text) {
        Panels* u = ui();
        if (u == nullptr || text == nullptr) {
            return;
        }
        // The size is measured now, with the current text metrics; the height is what the painter
        // later centres the text in.
        DrawItem d = item(DrawItem::Kind::Text, x, y, u->textWidth(text), u->textHeight_, colour);
        d.text = text;
        add(id, std::move(d));
    }
    // The panel does not matter, as all panels share one set of text metrics.
    static int textWidth(LWPanelID, const char* text) {
        Panels* u = ui();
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

// Filled by position, so the order must match the members of LWDrawFuncs. Functions with the same
// signature could be swapped without an error.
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

// Hands out the same table at each call, whichever host is current, so what the module writes into
// it is shared as well.
void* Panels::panelServices() {
    return &g_panelFuncs;
}

} // namespace headless
