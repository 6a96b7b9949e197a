/* Shaders: servers of the class "ShaderHandler", applied to a surface. Each
 * application is one instance, created with the surface as its context; the
 * host keeps it with the surface, saves and loads it with the scene, copies
 * it when it copies one surface's settings onto another and destroys it when
 * the shader is removed or the scene goes. */
#ifndef KESTREL_SDK_LW_SHADER_H
#define KESTREL_SDK_LW_SHADER_H

#include "lw_io.h"
#include "lw_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCLASS_SHADER_HANDLER "ShaderHandler"
/* The version of LWShaderHandler the host hands the class's activations. */
#define LWSHADER_VERSION 4

/* NULL for success, otherwise a message for the user (as for item motion
 * handlers). */
typedef const char* LWError;

/* The spot a shader is asked to shade while the host renders. Its fields
 * belong to the renderer; a shader that changes nothing never reads them. */
typedef struct st_LWShaderAccess LWShaderAccess;

/* The instance callbacks of a shader, filled by the server's activation.
 * Any of them may be NULL: the host then skips the call (and a missing create
 * makes the instance NULL). */
typedef struct LWShaderHandler {
    void* priv; /* the server's own data, handed to create */

    /* `context` is the surface the shader is applied to. Setting *error
     * refuses the application; the answer is then not an instance. */
    void* (*create)(void* priv, LWSurfaceID context, LWError* error);
    void (*destroy)(void* instance);
    /* Both are instances of this server. */
    LWError (*copy)(void* to, void* from);
    LWError (*load)(void* instance, const LWLoadState* state);
    LWError (*save)(void* instance, const LWSaveState* state);
    const char* (*describe)(void* instance);

    /* Around a render: init with the render mode (0 preview, 1 final),
     * newTime for every frame, evaluate for every spot of the surface,
     * cleanup at the end. flags answers what the shader needs of the
     * renderer; 0 asks for nothing. */
    LWError (*init)(void* instance, int mode);
    void (*cleanup)(void* instance);
    LWError (*newTime)(void* instance, LWFrame frame, LWTime time);
    void (*evaluate)(void* instance, LWShaderAccess* access);
    unsigned int (*flags)(void* instance);
} LWShaderHandler;

#ifdef __cplusplus
}
#endif

#endif
