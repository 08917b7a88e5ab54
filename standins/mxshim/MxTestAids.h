/* Test aids of the stand-in: exported beside the CL_ functions, but no part of the module's
 * contract. They tell a test what the module received and what its callers still hold. */
#ifndef MXTESTAIDS_H
#define MXTESTAIDS_H

#include "mxshim.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Buffers handed out through char** results and not yet passed to CL_Free. */
int MXAPI MXT_LiveBuffers(void);
/* CL_Free calls with a pointer that was not a live buffer (a second release, or a foreign
 * pointer); such a pointer is left alone. */
int MXAPI MXT_StrayFrees(void);
/* The arguments of the last CL_InitAPI call, valid until the next one; null before the first
 * call and for a null argument. */
const char* MXAPI MXT_InitAppId(void);
const char* MXAPI MXT_InitOptions(void);

#ifdef __cplusplus
}
#endif

#endif /* MXTESTAIDS_H */
