// The user: an action of the script done on a panel's control as a person
// would do it (or refused, and recorded, where a person could not), and the
// answers to OK/Cancel questions.
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace headless {

using namespace panel_values;

namespace {

// Drops trailing spaces only, so "Walk  " and "Walk" name the same item while " Walk" does not.
// Comparisons pass both sides through it.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

} // namespace

void Panels::fail(std::string what) {
    errors_.push_back(std::move(what));
}

// Counts the event even when the module gave no callback. perform calls this once userSets has
// stored the new value, so the callback finds it in place.
void Panels::fire(Control& c) {
    ++c.events;
    if (c.event) {
        c.event(handleOf(&c), c.userData);
    }
}

// Puts the action's value into the control without firing anything: true tells perform to fire the
// event, false means the refusal is already recorded. Each check comes before the assignment, so a
// refused action leaves the control's value as it was.
bool Panels::userSets(Panel& p, Control& c, const Action& a) {
    using K = Action::Kind;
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
        // Limits count only when min is below max; with both at 0, as in an untouched description,
        // values pass unclamped. With 1 and 10, a typed 25 is stored as 10.
        const bool ranged = c.desc.min < c.desc.max;
        if (c.kind == BoolControl) {
            c.number = v != 0.0 ? 1 : 0;
        } else if (c.kind == NumControl) {
            if (v != std::trunc(v)) {
                return refuse("not a whole number");
            }
            c.number = static_cast<int>(ranged ? std::clamp(v, c.desc.min, c.desc.max) : v);
        } else if (c.kind == FloatControl || c.kind == AngleControl) {
            c.real = ranged ? std::clamp(v, c.desc.min, c.desc.max) : v;
        } else if (indexed(c.kind)) {
            // An index is refused rather than clamped: with 3 items, 0 to 2 are taken, while 3, -1
            // and 1.5 are errors.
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
        if (!indexed(c.kind) && c.kind != LWListControl) {
            return refuse("offers no items");
        }
        const std::string wanted = trimmed(a.text);
        for (int i = 0, n = itemCount(c); i < n; ++i) {
            if (trimmed(itemText(c, i)) == wanted) {
                if (c.kind == LWListControl) {
                    // A list control holds an item id, not a row. Row 0 stores 0 and stands ahead
                    // of the scene's items, so row 3 takes the id at index 2. itemCount must
                    // therefore not exceed sceneItems by more than one.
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
        const int visible = c.desc.height > 0 ? c.desc.height : kDefaultListRows;
        // With 2 rows in a list 5 high, rows 0 to 4 pass and 5 is refused; with 8 rows, the limit
        // is 7. Row -1 also passes and is stored as is.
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

// Handles the panel's own buttons first, then finds the control, insists that it is drawn, and
// lets userSets and fire do the rest. A failure on the way is recorded and the action is dropped.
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
        // Cancel needs PANF_CANCEL set and PANF_NOBUTT clear, whereas OK only needs the latter.
        // Closing the window depends on neither.
        if ((p.flags & PANF_NOBUTT) || !(p.flags & PANF_CANCEL)) {
            fail(what + ": the panel has no Cancel button");
        } else {
            requestClose(p, Panel::Closing::Cancel, 0);
        }
        return;
    case K::CloseWindow:
        requestClose(p, Panel::Closing::Window, 0);
        return;
    // answerQuestion and post take these from the front of the script when the module asks, so one
    // arriving here met no question or form.
    case K::Answer:
    case K::Form:
        fail(what + ": nothing is asked");
        return;
    default:
        break;
    }
    Control* c = nullptr;
    if (a.kind == K::Tab) {
        // Only tab controls offering the item are counted, because seen++ runs after the offers
        // test. Occurrence 1 is thus the second control with that tab, however many others stand
        // between them.
        int seen = 0;
        for (auto& each : p.controls) {
            if (each->kind != TabChoiceControl) {
                continue;
            }
            const auto& items = each->items;
            const bool offers = std::any_of(items.begin(), items.end(), [&](const std::string& i) {
                return trimmed(i) == trimmed(a.text);
            });
            if (offers && seen++ == a.target.occurrence) {
                c = each.get();
                break;
            }
        }
    } else {
        // The lookup is const for its public callers; p is not const here, so the cast merely
        // restores write access to its own control.
        c = const_cast<Control*>(control(p, a.target));
    }
    if (c == nullptr) {
        fail(what + ": no such control");
        return;
    }
    if (!c->drawn()) {
        fail(what + (c->ghosted() ? ": the control is ghosted" : ": the control is erased"));
        return;
    }
    if (userSets(p, *c, a)) {
        fire(*c);
    }
}

// Takes the front action only if it is an answer. Otherwise the script stays untouched for the
// next taker, and nullopt leaves the reply to the caller.
std::optional<bool> Panels::answerQuestion(const std::string& title) {
    if (!script_.empty() && script_.front().kind == Action::Kind::Answer) {
        const bool ok = script_.front().ok;
        script_.pop_front();
        return ok;
    }
    // A missing answer is an error only while a user is at work, that is, with a panel inside its
    // blocking open or actions still queued. With neither, nullopt is returned quietly.
    const bool running = std::any_of(panels_.begin(), panels_.end(), [](const auto& p) { return p->modal; });
    if (running || !script_.empty()) {
        fail("question " + quoted(title) + " is not answered by the script");
    }
    return std::nullopt;
}

} // namespace headless
