/*
 * Turns the name of a tab, with or without a sub-page, into actions, plays them in one opening of
 * the exporter's options and writes the resulting panel as a PNG. Names are first looked up in a
 * panel recorded by an earlier opening, so one must have taken place; an unknown name is answered
 * with the names on offer and opens nothing. The host's panels and refusals are counted before the
 * new opening, and those counts then serve as indexes of the first entries it added.
 */
#include "panel_page_picture.h"

#include "exporter_texts.h"
#include "headless/panels/panel_picture.h"
#include "picture/png_writer.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

using headless::Control;
using headless::Panel;

// Tab items may be padded with blanks, which the user does not see.
std::string trimmed(std::string_view s) {
    // Only blanks at the end go: "Nodes  " becomes "Nodes", but a leading blank stays. The empty
    // test comes first because back() needs a character.
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return std::string(s);
}

// The sizes must be compared first, since std::equal is given only the start of `b` and would read
// past a shorter one. The casts keep negative char values out of std::tolower, where they are
// undefined.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The panel's own spelling of the tab the user named (letter case aside),
// "" when it has none of that name.
std::string offered(const Control& tabs, const std::string& item) {
    for (const std::string& each : tabs.items)
        if (sameIgnoringCase(trimmed(each), trimmed(item)))
            return trimmed(each);
    return {};
}

// Keeps the order of the panel's controls, on which the caller relies to tell main tabs from
// sub-pages. The pointers stay owned by the panel.
std::vector<const Control*> tabControls(const Panel& panel) {
    std::vector<const Control*> tabs;
    for (const auto& c : panel.controls) {
        if (c->kind == TabChoiceControl) {
            tabs.push_back(c.get());
        }
    }
    return tabs;
}

// The panel opened last that has tabs: the exporter's main panel.
const Panel* lastTabbedPanel(const headless::Host& host, std::size_t before) {
    const auto& panels = host.panels().panels();
    // Counts down from a size, not an index, so that the unsigned counter can stop at 0: with
    // `before` 3 it looks at panels 2, 1 and 0.
    for (std::size_t i = std::min(before, panels.size()); i > 0; --i) {
        if (!tabControls(*panels[i - 1]).empty()) {
            return panels[i - 1].get();
        }
    }
    return nullptr;
}

std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        text += (text.empty() ? "" : ", ") + trimmed(item);
    }
    return text;
}

} // namespace

PanelPage panelPage(std::string_view text) {
    // Splits at the first slash only: "A/B/C" gives tab "A" and sub-page "B/C". "A/" gives an
    // empty sub-page, which is handled like "A" alone.
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return {std::string(text), {}};
    }
    return {std::string(text.substr(0, slash)), std::string(text.substr(slash + 1))};
}

PanelPictureOutcome writePanelPicture(headless::Host& host, const PanelPage& page, const std::string& path) {
    using Kind = PanelPictureOutcome::Kind;
    const std::size_t panelsBefore = host.panels().panels().size();
    const Panel* known = lastTabbedPanel(host, panelsBefore);
    if (known == nullptr) {
        return {Kind::Failed, "the exporter's panel has not been opened"};
    }
    // The first tab control holds the panel's tabs; the later ones the
    // sub-pages of a tab, and a sub-page may share a tab's name ("Nodes").
    const std::vector<const Control*> tabs = tabControls(*known);
    // front() is valid because lastTabbedPanel() returns only panels with at least one tab
    // control.
    const std::string tabName = offered(*tabs.front(), page.tab);
    if (tabName.empty()) {
        return {Kind::NoSuchPage, "the exporter's panel has no tab \"" + page.tab + "\"; its tabs are " +
                                      listed(tabs.front()->items)};
    }
    using namespace headless::act;
    std::vector<headless::Action> actions{tab(tabName)};
    if (!page.subPage.empty()) {
        int occurrence = -1;
        std::string subPageName;
        std::vector<std::string> subPages;
        // `seen` counts the tab controls offering the name, the main one included, as the
        // occurrence passed to tab() counts from 0 over them all. A name found in controls 0 and 1
        // gets occurrence 1; one found only in control 1 gets 0. The main control is counted but
        // never chosen as a sub-page, and the first later match wins.
        for (std::size_t t = 0, seen = 0; t < tabs.size(); ++t) {
            if (t > 0) {
                subPages.insert(subPages.end(), tabs[t]->items.begin(), tabs[t]->items.end());
            }
            if (const std::string name = offered(*tabs[t], page.subPage); !name.empty()) {
                if (t > 0 && occurrence < 0) {
                    occurrence = static_cast<int>(seen);
                    subPageName = name;
                }
                ++seen;
            }
        }
        if (occurrence < 0) {
            return {Kind::NoSuchPage, "the exporter's panel has no sub-page \"" + page.subPage +
                                          "\"; its sub-pages are " + listed(subPages)};
        }
        actions.push_back(tab(subPageName, occurrence));
    }
    actions.push_back(click(kestrel_texts::kCloseButton));

    const std::size_t refusedBefore = host.panels().errors().size();
    host.panels().script(std::move(actions));
    const bool opened = host.openMasterOptions(0);
    const auto& refused = host.panels().errors();
    // Tested before the failed opening, so that the first action refused in this run is named
    // rather than the general failure.
    if (refused.size() > refusedBefore) {
        return {Kind::Failed, "the exporter's panel did not take: " + refused[refusedBefore]};
    }
    const auto& panels = host.panels().panels();
    if (!opened || panels.size() <= panelsBefore) {
        return {Kind::Failed, "the exporter's options could not be opened"};
    }
    // The old count is the index of the first panel this opening added; the size test above
    // ensures that it exists.
    const picture::Image image = headless::drawPanelPicture(host, *panels[panelsBefore]);
    std::string error;
    if (!picture::writePng(image, path, error)) {
        return {Kind::Failed, error};
    }
    return {};
}
