// The scripted user's language: the actions a test queues and how each
// reads in an error message.
#include "headless/panels/panel_values.h"
#include "headless/panels/panels.h"

#include <utility>

namespace headless {

using namespace panel_values;

namespace {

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
    a.target = Target("", occurrence);
    a.text = std::move(item);
    return a;
}
Action select(Target t, int row) {
    Action a;
    a.kind = Action::Kind::Select;
    a.target = std::move(t);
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

} // namespace headless
