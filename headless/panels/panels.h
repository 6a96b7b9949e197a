// The headless host's panel toolkits ("LWPanelServices", "LWXPanel") and the
// user who works them.
//
// The user is a script of actions queued before the module opens a panel.
// A blocking open works through the script on the innermost open panel,
// firing the module's events as the host would, and returns when that panel
// closes; a panel opened blocking from inside an event takes the next
// actions, and so do OK/Cancel questions ("Info Messages 2") and posted
// forms. When the script runs out, every panel still open is closed as if
// the user closed its window.
//
//     using namespace headless::act;
//     host.panels().script({tab("Animation"), click("New Seq"), set("Seq Name:", "walk"),
//                           click("Delete Seq"), answer(true), choose({"Rotate As:", 1}, "Billboard"),
//                           select("Mesh List", 0), click("New"), form({{0x8001, "Set 2"}}),
//                           click("Close")});
//     ... the module opens its panel ...
//     const headless::Panel* p = host.panels().panel("KAM Export of Sequence \"walk\"");
//     const headless::Control* c = host.panels().control(*p, "Export KAM File");
//     c->ghosted(); c->x; c->w; c->rows;           // a control as the user sees it
//     p->closedBy; p->picture; p->drawnText("Beta Testers");
//     host.panels().openedTitles(); host.panels().errors(); host.messages();
//
// An action the user could not do (no such control, a ghosted or erased
// one, a choice that is not offered) is skipped and recorded in errors().
// Lists call the module's callbacks whenever the host draws them on an open
// panel; a control's `rows` are what the user saw at the last such drawing.
//
// Layout: a control added without a position goes at x = kLeft, kGap below
// the previous control (kTop for the first). Sizes follow from the label and
// the kind, with text kCharWidth pixels per character unless the test sets
// other metrics; see measure() in layout.cpp.
#pragma once

#include "lw_panels.h"
#include "lw_xpanel.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace headless {

class Scene;

constexpr int kLeft = 8;
constexpr int kTop = 8;
constexpr int kGap = 4;
constexpr int kRowHeight = 20;
constexpr int kCharWidth = 7;
constexpr int kTextHeight = 14;

// Sizes the layout gives the parts of a control, which its picture draws to.
constexpr int kLabelGap = 6;          // after a label, before the field
constexpr int kButtonPadding = 20;    // around a button's label, both sides together
constexpr int kCheckLabelX = 18;      // a check box's label, right of the box
constexpr int kTabPadding = 16;       // around each tab's text
constexpr int kSegmentPadding = 24;   // around each of a choice's texts
constexpr int kNumberFieldWidth = 70; // a number field, and each of a vector's three
constexpr int kVectorGap = 4;         // between a vector's fields
constexpr int kFileButtonWidth = 24;  // the "..." after a file field
constexpr int kLineSpacing = 4;       // added to the text height for each line of a list or text
constexpr int kDefaultListRows = 5;   // the rows a list shows when the module gives no height
// A list's columns are asked for until the module answers a width of 0;
// this many at most, so that a module that never does cannot hang the host.
constexpr int kMostListColumns = 256;
// The screen the host reports, on which unplaced panels are centred.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A control named by its label; `occurrence` counts the panel's controls of
// that label from 0, in the order they were added.
struct Target {
    std::string label;
    int occurrence = 0;
    Target(const char* l) : label(l) {}
    Target(std::string l, int n = 0) : label(std::move(l)), occurrence(n) {}
};

using FormValue = std::variant<int, double, std::string>;
using Vec3d = std::array<double, 3>;

struct Action {
    enum class Kind {
        Click,     // a button or an area
        Set,       // a number, check box or indexed control to `number`
        SetText,   // an edit or file field
        SetVector, // a vector control
        Choose,    // the item called `text` of a popup, choice, tab or item list
        Tab,       // the tab called `text`, of the occurrence-th tab control offering it
        Select,    // row `number` of a list
        Answer,    // an OK/Cancel question
        Form,      // a posted form: `values` typed in, then OK (`ok`) or Cancel
        Ok,        // the host's buttons and the window's close
        Cancel,
        CloseWindow,
    };
    Kind kind = Kind::Click;
    Target target{""};
    double number = 0.0;
    std::string text;
    Vec3d vector{};
    bool ok = true;
    std::vector<std::pair<unsigned int, FormValue>> values;

    std::string describe() const;
};

namespace act {
Action click(Target t);
Action set(Target t, double value);
Action set(Target t, std::string text);
Action setVector(Target t, Vec3d vector);
Action choose(Target t, std::string item);
Action tab(std::string item, int occurrence = 0);
Action select(Target t, int row);
Action answer(bool ok);
Action form(std::vector<std::pair<unsigned int, FormValue>> values = {});
Action formCancel();
Action ok();
Action cancel();
Action closeWindow();
} // namespace act

enum class Shown { Drawn, Ghosted, Erased };

using Table = std::vector<std::vector<std::string>>;

struct Control {
    LWControlKind kind = ButtonControl;
    std::string label;
    int x = 0, y = 0, w = 0, h = 0;
    int labelWidth = 0;

    int number = 0;                 // int-valued kinds; an item id for LWListControl
    double real = 0.0;              // float and angle controls
    std::string text;               // edit, file and info fields
    Vec3d vector{};                 // vector controls
    std::vector<std::string> items; // tabs, choices, popup items, text lines
    std::string closedChoice;       // a custom popup's item as its panel closed
    LWControlDesc desc{};           // its callbacks and sizes

    void* userData = nullptr;
    LWCtlEvent* event = nullptr;

    Shown shown = Shown::Drawn;
    int draws = 0;         // draw calls by the module
    int lastDrawMode = -1; // of the last one, -1 for none
    int events = 0;        // times the host fired its event

    // A list as the user last saw it: column titles and widths, and rows.
    std::vector<std::string> titles;
    std::vector<int> widths;
    Table rows;

    bool drawn() const { return shown == Shown::Drawn; }
    bool ghosted() const { return shown == Shown::Ghosted; }
    bool erased() const { return shown == Shown::Erased; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

struct DrawItem {
    enum class Kind { Pixel, Line, Box, RGBBox, Border, Text, Raster };
    Kind kind = Kind::Box;
    int x = 0, y = 0, w = 0, h = 0; // a line's end point is (x + w, y + h)
    int colour = 0;                 // palette colour or border style
    std::array<int, 3> rgb{};
    std::string text;
    LWRasterID raster = 0;
    int rasterW = 0, rasterH = 0; // the raster's own size
    int srcX = 0, srcY = 0;
};

struct Panel {
    enum class Closing { Open, NotOpened, ByModule, Ok, Cancel, Window, ScriptEnd };

    LWPanelID id = 0;
    std::string title;
    std::vector<std::unique_ptr<Control>> controls; // in the order added
    int x = 0, y = 0;
    bool placed = false;          // x, y set by the module
    int fixedW = -1, fixedH = -1; // PAN_W, PAN_H set by the module
    void* userData = nullptr;
    LWPanHook* onOpen = nullptr;
    LWPanHook* onClose = nullptr;
    LWPanDrawHook* onDraw = nullptr;

    int flags = 0;
    int opens = 0;
    bool isOpen = false;
    bool modal = false;   // inside its blocking open
    bool closing = false; // asked to close; the modal loop ends
    bool destroyed = false;
    Closing closedBy = Closing::NotOpened;
    int result = 0;

    // What is drawn on the panel since the host last drew it whole.
    std::vector<DrawItem> picture;

    const DrawItem* drawnText(std::string_view text) const; // the first such text item
};

struct XPanel {
    struct Ctl {
        unsigned int id = 0;
        std::string label, controlClass;
    };
    struct Data {
        unsigned int id = 0;
        std::string name, type;
    };

    LWXPanelID id = 0;
    int type = 0;
    std::vector<Ctl> controls;
    std::vector<Data> data;
    LWXPanelGetFunc* get = nullptr;
    LWXPanelSetFunc* set = nullptr;
    void* instance = nullptr;
    std::map<unsigned int, void*> userData;

    std::string title;
    int dialog = LWXPDLG_OK;
    std::map<unsigned int, std::string> labels; // label hints of controls
    std::map<unsigned int, std::vector<std::string>> choices;

    std::map<unsigned int, FormValue> values; // a form's
    int posts = 0;
    bool destroyed = false;

    const Data* described(unsigned int id) const;
    std::string label(unsigned int id) const; // the hint's, else the control list's
};

class Panels {
public:
    explicit Panels(Scene& scene) : scene_(scene) {}
    Panels(const Panels&) = delete;
    Panels& operator=(const Panels&) = delete;

    // The user.
    void script(std::vector<Action> actions); // appended to what is left
    size_t pending() const { return script_.size(); }
    const std::vector<std::string>& errors() const { return errors_; }

    // The host.
    void setTextMetrics(int charWidth, int textHeight);
    void failNextPanels(int count = 1) { failPanels_ = count; } // create answers 0
    void failNextForms(int count = 1) { failForms_ = count; }
    void failNextRasters(int count = 1) { failRasters_ = count; }

    // What the user sees.
    const std::vector<std::string>& openedTitles() const { return opened_; } // panels and forms
    const std::vector<std::unique_ptr<Panel>>& panels() const { return panels_; }
    const Panel* panel(std::string_view title) const; // the last one made with that title
    const Panel* panel(LWPanelID id) const;
    const Control* control(const Panel& p, const Target& t) const;
    const Control* control(const Panel& p, LWControlKind kind, int occurrence = 0) const;
    const Control* control(LWControl* handle) const;
    // The item an indexed control shows ("" when its value names none).
    std::string choiceText(const Control& c) const;
    std::vector<std::string> choices(const Control& c) const;
    // A list's rows as its callbacks answer now.
    Table listNow(const Control& c) const;
    // A panel's size and the text metrics, as the layout uses them.
    int panelWidth(const Panel& p) const { return panelW(p); }
    int panelHeight(const Panel& p) const { return panelH(p); }
    int charWidth() const { return charWidth_; }
    int textHeight() const { return textHeight_; }

    const std::vector<std::unique_ptr<XPanel>>& xpanels() const { return xpanels_; }
    const XPanel* xpanel(std::string_view title) const; // the last one made with that title
    // A view's value as its get callback answers, and an edit through its set
    // callback (answers the callback's result, 0 without one).
    std::optional<FormValue> viewValue(const XPanel& x, unsigned int id) const;
    int viewEdit(const XPanel& x, unsigned int id, const FormValue& value);

    // For the other service tables.
    std::optional<bool> answerQuestion(const std::string& title);
    bool takeRasterFailure();
    void recordBlit(LWPanelID panel, LWRasterID raster, int rasterW, int rasterH, int srcX, int srcY,
                    int dstX, int dstY, int w, int h);
    static void* panelServices();
    static void* xpanelServices();

private:
    // listNow into `rows`, reusing what they hold.
    void listNow(const Control& c, Table& rows) const;
    friend struct PanelAccess;
    friend struct XPanelAccess;

    Panel* livePanel(LWPanelID id);
    Control* liveControl(LWControl* handle);
    XPanel* liveXPanel(LWXPanelID id);
    void measure(Control& c) const;
    int textWidth(std::string_view text) const { return static_cast<int>(text.size()) * charWidth_; }
    int panelW(const Panel& p) const;
    int panelH(const Panel& p) const;
    void placeOnScreen(Panel& p) const;

    int open(Panel& p, int flags);
    void requestClose(Panel& p, Panel::Closing how, int result);
    void finishClose(Panel& p);
    void rememberChoices(Panel& p) const;
    void redraw(Panel& p);
    void paint(Control& c);
    void draw(Panel& p, Control& c, int mode);
    void addDrawing(LWPanelID panel, DrawItem item);

    void perform(Panel& p, const Action& a);
    bool userSets(Panel& p, Control& c, const Action& a);
    int itemCount(const Control& c) const;
    std::string itemText(const Control& c, int index) const;
    std::vector<LWItemID> sceneItems(const Control& c) const;
    void fire(Control& c);
    void fail(std::string what);

    int post(XPanel& x);

    Scene& scene_;
    int charWidth_ = kCharWidth;
    int textHeight_ = kTextHeight;
    LWDisplayMetrics metrics_{kScreenWidth, kScreenHeight, kTextHeight};
    std::deque<Action> script_;
    std::vector<std::string> errors_;
    std::vector<std::string> opened_;
    std::vector<std::unique_ptr<Panel>> panels_;
    std::vector<std::unique_ptr<XPanel>> xpanels_;
    int failPanels_ = 0;
    int failForms_ = 0;
    int failRasters_ = 0;
};

} // namespace headless
