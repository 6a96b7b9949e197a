// The scripted user's language: the actions a test queues and how each
// reads in an error message.
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"

#include <utility>

namespace headless {

using namespace panel_values;

namespace {

// Builds the queued actions and puts them into words for error messages. The functions in act
// start from of(), which sets the kind and target, then fill in the fields that kind needs.
// Action::describe() switches on the same kind and reads those fields back, so a new kind needs
// both a builder and a case here. A target reads as its quoted label, with "#" and the occurrence
// added only when that is not zero.
std::string describeTarget(const Target& t) {
    return quoted(t.label) + (t.occurrence ? "#" + std::to_string(t.occurrence) : "");
}

} // namespace

std::string Action::describe() const {
    switch (kind) {
    case Kind::Click:
        return "click " + describeTarget(target);
    case Kind::Set: {
        std::string n = std::to_string(number);
        // std::to_string writes six decimals, so trailing zeros are cut: 2.500000 becomes 2.5. For
        // 10 the point stops the cut, leaving "10.", and the next step drops the point without
        // touching the zero of 10.
        n.erase(n.find_last_not_of('0') + 1);
        if (!n.empty() && n.back() == '.') {
            n.pop_back();
        }
        return "set " + describeTarget(target) + " to " + n;
    }
    case Kind::SetText:
        return "set " + describeTarget(target) + " to " + quoted(text);
    case Kind::SetVector:
        // The components are left out of the message, so two vector sets on one target read alike.
        return "set vector " + describeTarget(target);
    case Kind::Choose:
        return "choose " + quoted(text) + " in " + describeTarget(target);
    case Kind::Tab:
        return "tab " + quoted(text) + (target.occurrence ? "#" + std::to_string(target.occurrence) : "");
    case Kind::Select:
        // The row travels in number, the field Set also uses; the cast keeps the decimals out of
        // the text.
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
namespace {

Action of(Action::Kind kind, Target target = Target("")) {
    Action a;
    a.kind = kind;
    a.target = std::move(target);
    return a;
}

} // namespace

Action click(Target t) {
    return of(Action::Kind::Click, std::move(t));
}
Action set(Target t, double value) {
    Action a = of(Action::Kind::Set, std::move(t));
    a.number = value;
    return a;
}
Action set(Target t, std::string text) {
    Action a = of(Action::Kind::SetText, std::move(t));
    a.text = std::move(text);
    return a;
}
Action setVector(Target t, Vec3d vector) {
    Action a = of(Action::Kind::SetVector, std::move(t));
    a.vector = vector;
    return a;
}
Action choose(Target t, std::string item) {
    Action a = of(Action::Kind::Choose, std::move(t));
    a.text = std::move(item);
    return a;
}
Action tab(std::string item, int occurrence) {
    // The tab's name goes in text, so the target has an empty label and serves only to carry the
    // occurrence.
    Action a = of(Action::Kind::Tab, Target("", occurrence));
    a.text = std::move(item);
    return a;
}
Action select(Target t, int row) {
    Action a = of(Action::Kind::Select, std::move(t));
    a.number = row;
    return a;
}
Action answer(bool ok) {
    Action a = of(Action::Kind::Answer);
    a.ok = ok;
    return a;
}
Action form(std::vector<std::pair<unsigned int, FormValue>> values) {
    Action a = of(Action::Kind::Form);
    a.values = std::move(values);
    return a;
}
Action formCancel() {
    // Shares its kind with form(); ok = false is what makes it read "form Cancel", and no values
    // are filled in.
    Action a = of(Action::Kind::Form);
    a.ok = false;
    return a;
}
Action ok() {
    return of(Action::Kind::Ok);
}
Action cancel() {
    return of(Action::Kind::Cancel);
}
Action closeWindow() {
    return of(Action::Kind::CloseWindow);
}
} // namespace act

} // namespace headless
