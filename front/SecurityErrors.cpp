/*
 * Wraps the module's error getters so a null text becomes empty.
 */
#include "front/SecurityErrors.h"

const char* ApiErrorText(MX_HANDLE hApi) {
    const char* psz = CL_GetErrorMsg(hApi);
    return psz ? psz : "";
}

const char* CmsErrorText(MX_HANDLE hCms) {
    const char* psz = CL_GetCMSErrorMsg(hCms);
    return psz ? psz : "";
}
