/* "LWPanelServices": the host's panel toolkit. A panel is a window with a
 * title and controls; the module adds controls, reads and writes their
 * attributes through one tagged value, tells the host how to draw each of
 * them, and opens the panel, usually blocking until the user closes it.
 *
 * Everything the user does arrives as host calls on the host's interface
 * thread: a control's event function after the user changed its value or
 * pressed it, and the panel's open, close and draw callbacks. Setting a value
 * from the module fires no event.
 *
 * Positions are pixels from the panel's top left corner; a control's x and y
 * are those of its top left corner, label included. A control added without
 * a position goes at the toolkit's default x, below the control added before
 * it; moving a control (CTL_X, CTL_Y) after adding it is how the module lays
 * out rows. */
#ifndef KESTREL_SDK_LW_PANELS_H
#define KESTREL_SDK_LW_PANELS_H

#include "lw_types.h"

#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A control of a panel; the handle stays valid until its panel is destroyed. */
typedef struct LWControl LWControl;

/* A control's event: the user changed or pressed it. `userData` is the
 * control's CTL_USERDATA. */
typedef void LWCtlEvent(LWControl* control, void* userData);
/* A panel's open and close callbacks; `userData` is its PAN_USERDATA. */
typedef void LWPanHook(LWPanelID panel, void* userData);
/* A panel's draw callback, after the host drew the controls; `mode` is
 * DR_RENDER for a whole redraw. */
typedef void LWPanDrawHook(LWPanelID panel, void* userData, int mode);

/* Kinds of LWCtlValue. */
#define LWCV_NONE 0
#define LWCV_INT 1
#define LWCV_FLOAT 2
#define LWCV_TEXT 3
#define LWCV_VEC 4
#define LWCV_POINTER 5
#define LWCV_EVENT 6
#define LWCV_HOOK 7
#define LWCV_DRAWHOOK 8

/* The value of an attribute. A get fills `kind` and the matching member and
 * answers 1 (0 for an attribute the control does not have, writing nothing).
 * Text: a set reads `str.text`; a get points `str.text` at the host's copy
 * (valid until the value changes) and, when `str.buf` is given, also copies
 * at most `str.size` - 1 bytes into it and terminates it. Numbers convert
 * between LWCV_INT and LWCV_FLOAT on set (a float is truncated toward zero). */
typedef struct LWCtlValue {
    int kind;
    union {
        int i;
        double f;
        double vec[3];
        struct {
            const char* text;
            char* buf;
            int size;
        } str;
        void* ptr;
        LWCtlEvent* event;
        LWPanHook* hook;
        LWPanDrawHook* drawHook;
    } u;
} LWCtlValue;

/* Control kinds, with the value (CTL_VALUE) each one holds. */
typedef enum LWControlKind {
    TabChoiceControl = 1, /* int: the chosen tab, a row of named tabs */
    ButtonControl,        /* none; pressing it fires the event */
    BoolControl,          /* int: 0 or 1, a check box */
    ChoiceControl,        /* int: item index, items side by side */
    PopupControl,         /* int: item index, a pop-up menu of fixed items */
    CustomPopupControl,   /* int: item index, items given by callbacks */
    EditControl,          /* text, one editable line */
    SaveControl,          /* text: a file path for writing, with a file requester */
    InfoControl,          /* text the user cannot edit */
    TextControl,          /* none: fixed lines of text */
    NumControl,           /* int */
    FloatControl,         /* float (double) */
    AngleControl,         /* float (double), an angle in degrees */
    FVecControl,          /* vec: three floats in one row */
    MultiListBoxControl,  /* int: selected row, -1 for none; rows and columns by callbacks */
    LWListControl,        /* int: a scene item (LWItemID), 0 for none */
    BorderControl,        /* none: a divider or frame */
    AreaControl           /* none: a blank area the module draws into; a click fires the event */
} LWControlKind;

/* What LWListControl lists (LWControlDesc::listType). */
#define LWT_LWITEM 1 /* scene items of LWControlDesc::itemType (LWI_*) */

/* How to make a control; fields a kind does not use are ignored, and an
 * all-zero description (or none) gives the toolkit's defaults. */
typedef struct LWControlDesc {
    /* Pixels for MultiListBoxControl, CustomPopupControl, BorderControl and
     * AreaControl; characters for EditControl, SaveControl, InfoControl. */
    int width;
    /* Visible rows of a MultiListBoxControl; pixels of a BorderControl or
     * AreaControl (0 makes a border a horizontal line). */
    int height;
    /* NULL-ended: the tabs, choices or popup items; the lines of a
     * TextControl. The host copies them. */
    const char* const* items;
    /* Range of a NumControl, FloatControl or AngleControl; the user cannot
     * enter a value outside it. Ignored unless min < max. */
    double min, max;
    /* Passed to the callbacks below. */
    void* data;
    /* Rows of a MultiListBoxControl, items of a CustomPopupControl. */
    int (*count)(void* data);
    /* Cell text of a MultiListBoxControl; row -1 asks for the column's
     * title. NULL shows nothing. */
    const char* (*cell)(void* data, int row, int column);
    /* Width in pixels of a column; 0 past the last column. Without it the
     * list has one column as wide as the list. */
    int (*columnWidth)(void* data, int column);
    /* Item text of a CustomPopupControl. */
    const char* (*itemName)(void* data, int index);
    /* LWListControl: LWT_LWITEM and the item type listed. */
    int listType;
    int itemType;
} LWControlDesc;

/* Control attributes (LWPanelFuncs::ctlGet, ctlSet). */
#define CTL_VALUE 1
#define CTL_LABEL 2      /* text */
#define CTL_X 3          /* int; set moves the control */
#define CTL_Y 4          /* int; set moves the control */
#define CTL_W 5          /* int, read only: the whole width, label included */
#define CTL_H 6          /* int, read only */
#define CTL_LABELWIDTH 7 /* int, read only: the field starts at x + this */
#define CTL_USERDATA 8   /* pointer */
#define CTL_USEREVENT 9  /* event */

/* Panel attributes (LWPanelFuncs::get, set). */
#define PAN_X 101 /* int: position on the screen */
#define PAN_Y 102
#define PAN_W 103 /* int: set fixes the size; otherwise the panel takes what its controls need */
#define PAN_H 104
#define PAN_TITLE 105 /* text, read only */
#define PAN_USERDATA 106
#define PAN_USEROPEN 107  /* hook: after the panel appears, before it is drawn */
#define PAN_USERCLOSE 108 /* hook: when it closes, by the module or by the user */
#define PAN_USERDRAW 109  /* draw hook */

/* Draw modes (LWPanelFuncs::draw). A control starts drawn; ghosted controls
 * are seen but cannot be used; erased ones are neither seen nor usable.
 * DR_REFRESH redraws a control as it is (an erased one stays erased), which
 * is how a list shows data that changed. */
#define DR_ERASE 0
#define DR_RENDER 1
#define DR_GHOST 2
#define DR_REFRESH 3

/* Open flags (LWPanelFuncs::open). Without PANF_NOBUTT the host adds its own
 * button to close the panel: OK alone, or OK and Cancel with PANF_CANCEL. */
#define PANF_BLOCKING 0x01 /* open returns when the panel closes */
#define PANF_CANCEL 0x02
#define PANF_FRAME 0x04 /* a window frame of its own */
#define PANF_NOBUTT 0x40

/* Drawing colours are the host's interface colours, LW_PALETTE_BASE + n. */
#define LW_PALETTE_BASE 0x1000

typedef struct LWDisplayMetrics {
    int width, height; /* the screen */
    int textHeight;    /* of one line of the interface font */
} LWDisplayMetrics;

/* Drawing into a panel, for the panel's draw callback. Coordinates are the
 * panel's. Drawing into a panel that is not open shows nothing. */
typedef struct LWDrawFuncs {
    void (*drawPixel)(LWPanelID panel, int x, int y, int colour);
    void (*drawLine)(LWPanelID panel, int x1, int y1, int x2, int y2, int colour);
    void (*drawBox)(LWPanelID panel, int x, int y, int w, int h, int colour);
    void (*drawRGBBox)(LWPanelID panel, int x, int y, int w, int h, int red, int green, int blue);
    /* A sunken or raised frame in a style colour; a width of 0 spans the
     * panel, a height of 0 makes a horizontal divider. */
    void (*drawBorder)(LWPanelID panel, int style, int x, int y, int w, int h);
    /* `y` is the top of the line. */
    void (*drawText)(LWPanelID panel, int x, int y, int colour, const char* text);
    int (*textWidth)(LWPanelID panel, const char* text);
    int (*textHeight)(LWPanelID panel, const char* text);
    const LWDisplayMetrics* (*dispMetrics)(void);
} LWDrawFuncs;

typedef struct LWPanelFuncs {
    /* 0 when no panel can be made. */
    LWPanelID (*create)(const char* title);
    /* Closes the panel first when it is open; its controls go with it. */
    void (*destroy)(LWPanelID panel);
    /* PANF_* flags. Blocking: answers 1 when the user closed the panel with
     * the host's OK button, 0 otherwise (Cancel, the window's close, or the
     * module's close). Not blocking: answers 1 once the panel is shown. */
    int (*open)(LWPanelID panel, int flags);
    void (*close)(LWPanelID panel);
    int (*get)(LWPanelID panel, int attribute, LWCtlValue* value);
    int (*set)(LWPanelID panel, int attribute, const LWCtlValue* value);
    /* NULL for an unknown panel or kind. */
    LWControl* (*addControl)(LWPanelID panel, LWControlKind kind, const char* label,
                             const LWControlDesc* desc);
    int (*ctlGet)(LWControl* control, int attribute, LWCtlValue* value);
    int (*ctlSet)(LWControl* control, int attribute, const LWCtlValue* value);
    void (*draw)(LWControl* control, int mode);
    const LWDrawFuncs* drawFuncs;
    /* Left for the module: where it keeps the host's lookup for its panels. */
    GlobalFunc* globalFun;
} LWPanelFuncs;

/* Building values. */
static inline LWCtlValue lwValueNone(void) {
    LWCtlValue v;
    memset(&v, 0, sizeof v);
    return v;
}
static inline LWCtlValue lwValueInt(int i) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_INT;
    v.u.i = i;
    return v;
}
static inline LWCtlValue lwValueFloat(double f) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_FLOAT;
    v.u.f = f;
    return v;
}
static inline LWCtlValue lwValueText(const char* text) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_TEXT;
    v.u.str.text = text;
    return v;
}
static inline LWCtlValue lwValueVec(double x, double y, double z) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_VEC;
    v.u.vec[0] = x;
    v.u.vec[1] = y;
    v.u.vec[2] = z;
    return v;
}
static inline LWCtlValue lwValuePointer(void* p) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_POINTER;
    v.u.ptr = p;
    return v;
}
static inline LWCtlValue lwValueEvent(LWCtlEvent* e) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_EVENT;
    v.u.event = e;
    return v;
}
static inline LWCtlValue lwValueHook(LWPanHook* h) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_HOOK;
    v.u.hook = h;
    return v;
}
static inline LWCtlValue lwValueDrawHook(LWPanDrawHook* h) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_DRAWHOOK;
    v.u.drawHook = h;
    return v;
}

/* Shorthands over ctlGet and ctlSet; a getter answers 0 (or an empty text)
 * when the control has no such attribute. */
static inline int lwCtlInt(const LWPanelFuncs* f, LWControl* c, int attribute) {
    LWCtlValue v = lwValueNone();
    if (!f->ctlGet(c, attribute, &v)) {
        return 0;
    }
    return v.kind == LWCV_FLOAT ? (int)v.u.f : v.kind == LWCV_INT ? v.u.i : 0;
}
static inline double lwCtlFloat(const LWPanelFuncs* f, LWControl* c, int attribute) {
    LWCtlValue v = lwValueNone();
    if (!f->ctlGet(c, attribute, &v)) {
        return 0.0;
    }
    return v.kind == LWCV_FLOAT ? v.u.f : v.kind == LWCV_INT ? (double)v.u.i : 0.0;
}
/* The control's text cut to `size` bytes with the terminator; answers buf. */
static inline char* lwCtlText(const LWPanelFuncs* f, LWControl* c, char* buf, int size) {
    LWCtlValue v = lwValueNone();
    v.kind = LWCV_TEXT;
    v.u.str.buf = buf;
    v.u.str.size = size;
    if ((!f->ctlGet(c, CTL_VALUE, &v) || v.kind != LWCV_TEXT) && size > 0) {
        buf[0] = '\0';
    }
    return buf;
}
static inline void lwCtlVec(const LWPanelFuncs* f, LWControl* c, double out[3]) {
    LWCtlValue v = lwValueNone();
    out[0] = out[1] = out[2] = 0.0;
    if (f->ctlGet(c, CTL_VALUE, &v) && v.kind == LWCV_VEC) {
        out[0] = v.u.vec[0];
        out[1] = v.u.vec[1];
        out[2] = v.u.vec[2];
    }
}
static inline int lwCtlSetInt(const LWPanelFuncs* f, LWControl* c, int attribute, int i) {
    LWCtlValue v = lwValueInt(i);
    return f->ctlSet(c, attribute, &v);
}
static inline int lwCtlSetFloat(const LWPanelFuncs* f, LWControl* c, double d) {
    LWCtlValue v = lwValueFloat(d);
    return f->ctlSet(c, CTL_VALUE, &v);
}
static inline int lwCtlSetText(const LWPanelFuncs* f, LWControl* c, const char* text) {
    LWCtlValue v = lwValueText(text);
    return f->ctlSet(c, CTL_VALUE, &v);
}
static inline int lwCtlSetVec(const LWPanelFuncs* f, LWControl* c, const double vec[3]) {
    LWCtlValue v = lwValueVec(vec[0], vec[1], vec[2]);
    return f->ctlSet(c, CTL_VALUE, &v);
}
/* The user data and event every control of the module carries. */
static inline void lwCtlSetUser(const LWPanelFuncs* f, LWControl* c, void* data, LWCtlEvent* event) {
    LWCtlValue d = lwValuePointer(data);
    LWCtlValue e = lwValueEvent(event);
    f->ctlSet(c, CTL_USERDATA, &d);
    f->ctlSet(c, CTL_USEREVENT, &e);
}
static inline int lwPanInt(const LWPanelFuncs* f, LWPanelID p, int attribute) {
    LWCtlValue v = lwValueNone();
    if (!f->get(p, attribute, &v)) {
        return 0;
    }
    return v.kind == LWCV_FLOAT ? (int)v.u.f : v.kind == LWCV_INT ? v.u.i : 0;
}
static inline int lwPanSetInt(const LWPanelFuncs* f, LWPanelID p, int attribute, int i) {
    LWCtlValue v = lwValueInt(i);
    return f->set(p, attribute, &v);
}

#ifdef __cplusplus
}
#endif

#endif
