/* Load and save states: the host's typed streams for a handler's data inside
 * the scene file. The host chooses the encoding (text or binary); the handler
 * only issues typed reads and writes and marks blocks. */
#ifndef KESTREL_SDK_LW_IO_H
#define KESTREL_SDK_LW_IO_H

#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LW_IO_TEXT 0
#define LW_IO_BINARY 1

/* A block identifier: a four-character code for binary streams and a token
 * for text streams. Lists of identifiers end with an entry whose id is 0. */
typedef struct LWBlockIdent {
    LWID id;
    const char* token;
} LWBlockIdent;

typedef struct LWLoadState LWLoadState;
typedef struct LWSaveState LWSaveState;

/* Reads answer how many values they read; a stream that runs short (or a
 * value of the wrong form) stops the read, and values not read leave their
 * targets untouched. In text streams a read never goes past the end of the
 * line on which it started. */
struct LWLoadState {
    int ioMode; /* LW_IO_TEXT or LW_IO_BINARY */
    void* priv; /* the host's own data */

    int (*readI4)(const LWLoadState* state, int32_t* values, int count);
    int (*readFP)(const LWLoadState* state, float* values, int count);
    /* Reads one string into `buffer` of `size` bytes, cut to size - 1
     * characters and always terminated. Answers the number of characters
     * stored, or -1 when no string could be read (`buffer` is untouched). */
    int (*readStr)(const LWLoadState* state, char* buffer, int size);

    /* Finds the next block whose identifier is in `list` at the current level
     * and enters it, answering its id; answers 0 and stays where it was when
     * none follows. */
    LWID (*findBlock)(const LWLoadState* state, const LWBlockIdent* list);
    /* Leaves the innermost block entered, skipping what was not read. */
    void (*endBlock)(const LWLoadState* state);
    int (*depth)(const LWLoadState* state);
};

struct LWSaveState {
    int ioMode;
    void* priv;

    void (*writeI4)(const LWSaveState* state, const int32_t* values, int count);
    void (*writeFP)(const LWSaveState* state, const float* values, int count);
    void (*writeStr)(const LWSaveState* state, const char* text);

    /* A leaf block holds values only; in text streams it is written on one
     * line, its token followed by its values. */
    void (*beginBlock)(const LWSaveState* state, const LWBlockIdent* ident, int leaf);
    void (*endBlock)(const LWSaveState* state);
    int (*depth)(const LWSaveState* state);
};

#ifdef __cplusplus
}
#endif

#endif
