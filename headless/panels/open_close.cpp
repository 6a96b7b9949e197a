// Opening a panel, the modal loop that works through the script, and
// closing it by the module, the user or the end of the script.
#include "headless/panels/panels.h"

#include <utility>

namespace headless {

int Panels::open(Panel& p, int flags) {
    if (p.isOpen) {
        return 0;
    }
    p.flags = flags;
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
    if (!p.isOpen) {
        return p.result; // its open callback closed it
    }
    redraw(p);
    if ((flags & PANF_BLOCKING) == 0) {
        return 1;
    }
    p.modal = true;
    while (p.isOpen && !p.closing && !script_.empty()) {
        const Action a = std::move(script_.front());
        script_.pop_front();
        perform(p, a);
    }
    p.modal = false;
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
    if (!p.isOpen || p.closing) {
        return;
    }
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
            c->closedChoice = itemText(*c, c->number);
        }
    }
}

void Panels::finishClose(Panel& p) {
    if (!p.isOpen) {
        return;
    }
    p.isOpen = false;
    p.closing = false;
    // A panel the module destroyed from inside its own modal loop is gone
    // for the module; it expects no more calls about it.
    if (p.onClose && !p.destroyed) {
        p.onClose(p.id, p.userData);
    }
}

} // namespace headless
