/* "LWXPanel": panels the host builds from a description. The module lists
 * the controls (id, label, control class), describes the data behind them
 * (id, name, data type) and adds hints (titles, choices, buttons); the host
 * lays the panel out itself.
 *
 * A form (LWXP_FORM) keeps its values in the host: formSet puts one in,
 * post shows the form modally and formGet reads what the user left there.
 * A view (LWXP_VIEW) shows an instance of the module's: the host reads a
 * value through the get callback and hands a changed one to the set
 * callback.
 *
 * Values travel as pointers whose type is the data type's: "integer" an
 * int, "float", "distance", "angle" and "percent" a double, "string" the
 * characters of a NUL-ended text. */
#ifndef KESTREL_SDK_LW_XPANEL_H
#define KESTREL_SDK_LW_XPANEL_H

#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t LWXPanelID;

/* Panel types. */
#define LWXP_VIEW 1
#define LWXP_FORM 2

/* Lists of controls and of data end with an entry whose id is 0. Control
 * classes: "string", "integer", "float", "distance", "angle", "percent",
 * "iPopChoice" (an integer chosen from the LWXPH_CHOICES of its id). */
typedef struct LWXPanelControl {
    unsigned int id;
    const char* label;
    const char* controlClass;
} LWXPanelControl;

typedef struct LWXPanelDataDesc {
    unsigned int id;
    const char* name;
    const char* dataType;
} LWXPanelDataDesc;

/* A view's instance: the address of the value of control `id` (NULL for an
 * id it does not know), and storing a value the user entered, answering 1
 * when it was stored. */
typedef void* LWXPanelGetFunc(void* instance, unsigned int id);
typedef int LWXPanelSetFunc(void* instance, unsigned int id, void* value);

/* Hint tags; a hint list ends with LWXPH_END. */
#define LWXPH_END 0
#define LWXPH_LABEL 1   /* text: the label of control `id`; for id 0 the panel's title */
#define LWXPH_CHOICES 2 /* strings: the NULL-ended choices of control `id` */
#define LWXPH_DIALOG 3  /* value: the buttons of a form (id 0), LWXPDLG_* */

/* Buttons of a form; without the hint a form has OK alone. */
#define LWXPDLG_OK 1
#define LWXPDLG_OKCANCEL 2

typedef struct LWXPanelHint {
    int tag;
    unsigned int id;
    const char* text;
    const char* const* strings;
    int value;
} LWXPanelHint;

typedef struct LWXPanelFuncs {
    /* 0 when no panel can be made. The host copies every list it is given. */
    LWXPanelID (*create)(int type, const LWXPanelControl* controls);
    void (*destroy)(LWXPanelID panel);
    /* `get` and `set` are for views; a form passes NULL. */
    void (*describe)(LWXPanelID panel, const LWXPanelDataDesc* data, LWXPanelGetFunc* get,
                     LWXPanelSetFunc* set);
    void (*hint)(LWXPanelID panel, const LWXPanelHint* hints);
    /* The instance a view shows, handed to its get and set callbacks. */
    void (*viewInst)(LWXPanelID panel, void* instance);
    /* Data of the module's kept with the panel (id 0) or one of its controls. */
    void (*setData)(LWXPanelID panel, unsigned int id, void* data);
    void* (*getData)(LWXPanelID panel, unsigned int id);
    /* A form's value of a described id; NULL resets it to 0 or empty text. */
    void (*formSet)(LWXPanelID panel, unsigned int id, const void* value);
    /* The host's copy, valid until the value changes; NULL for an id that was
     * not described. */
    const void* (*formGet)(LWXPanelID panel, unsigned int id);
    /* Shows the panel modally: 1 for OK, 0 for Cancel. */
    int (*post)(LWXPanelID panel);
} LWXPanelFuncs;

#ifdef __cplusplus
}
#endif

#endif
