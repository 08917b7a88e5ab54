// Error texts of the security module, never null (the module may return null for "none").
#pragma once

#include "mxshim.h"

// Last API-level error of the context (CL_GetErrorMsg).
const char* ApiErrorText(MX_HANDLE hApi);
// Last error of the CMS handle on the calling thread (CL_GetCMSErrorMsg); may be empty.
const char* CmsErrorText(MX_HANDLE hCms);
