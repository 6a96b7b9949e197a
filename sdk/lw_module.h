/* The plug-in file. Its one export, the module descriptor `_mod_descrip`,
 * lists the servers the file offers. The host checks the descriptor's
 * synchronisation value and version, calls startup once after loading the
 * file and shutdown once before unloading it, and activates a server each
 * time it needs one: with the version of the record it speaks for the
 * server's class, its lookup, the record to fill and the value startup
 * answered. */
#ifndef KESTREL_SDK_LW_MODULE_H
#define KESTREL_SDK_LW_MODULE_H

#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWMODULE_DESCRIPTOR "_mod_descrip"
#define LWMODULE_SYNC 0x04121994u
#define LWMODULE_VERSION 3u
/* The machine code of the files this host loads. */
#define LWMODULE_MACHINE 0x300u

/* Marks the descriptor as the file's export when everything else is hidden:
 * on Windows the one symbol of the DLL's export table. */
#if defined(_WIN32)
#define LWMODULE_EXPORT __declspec(dllexport)
#elif defined(__GNUC__)
#define LWMODULE_EXPORT __attribute__((visibility("default")))
#else
#define LWMODULE_EXPORT
#endif

/* Answers AFUNC_OK when `local` was filled, AFUNC_BADVERSION when the
 * server does not speak `version` and AFUNC_BADGLOBAL when a service it
 * needs is missing; the host then does not use the server. */
typedef int LWActivateFunc(int version, GlobalFunc* global, void* local, void* serverData);

/* Names and texts the host may show for a server (none: NULL). */
#define LWSRVTAG_TITLE 1u   /* the name shown to the user */
#define LWSRVTAG_VERSION 2u /* the build of the module that serves it */
typedef struct LWServerTagInfo {
    const char* text;
    uint32_t tag; /* 0 ends a list */
} LWServerTagInfo;

/* The server list ends with a record whose class is NULL. */
typedef struct LWServerRecord {
    const char* className;
    const char* name;
    LWActivateFunc* activate;
    const LWServerTagInfo* tagInfo;
} LWServerRecord;

typedef struct LWModuleDescriptor {
    uint32_t sysSync;    /* LWMODULE_SYNC */
    uint32_t sysVersion; /* LWMODULE_VERSION */
    uint32_t sysMachine; /* LWMODULE_MACHINE */
    /* NULL when the module cannot start; the host then unloads it. */
    void* (*startup)(void);
    void (*shutdown)(void* serverData);
    const LWServerRecord* serverDefs;
} LWModuleDescriptor;

/* Server classes are named, with the version of the record the host hands
 * them, beside their records. */

#ifdef __cplusplus
}
#endif

#endif
