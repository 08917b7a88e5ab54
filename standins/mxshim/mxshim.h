/* mxshim.dll: the security module. Plain C functions, caller-cleans (__cdecl), exported
 * undecorated. Handles are opaque pointer-sized values owned by the module. Every function
 * returning int returns 0 on success (CL_Free: always 0). Buffers returned through char**
 * belong to the caller and are released with CL_Free. Texts returned as const char* belong to
 * the module and are never freed by the caller. See README.md for the formats. */
#ifndef MXSHIM_H
#define MXSHIM_H

#ifdef _WIN32
#define MXAPI __cdecl
#else
#define MXAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* MX_HANDLE;

/* Option value of CLW_Sign: sign the text converted from CP949 to UTF-16LE. */
#define CLW_SIGN_UTF16LE 0x0A200A05

MX_HANDLE MXAPI CL_InitAPI(const char* appId, const char* options);
MX_HANDLE MXAPI CL_InitCMSHandle(MX_HANDLE api);
int MXAPI CL_FinishAPI(MX_HANDLE api);
const char* MXAPI CL_GetErrorMsg(MX_HANDLE api);
const char* MXAPI CL_GetCMSErrorMsg(MX_HANDLE cms);

int MXAPI CL_Encrypt(MX_HANDLE cms, const char* in, int len, char** out, int* outLen);
int MXAPI CL_Decrypt(MX_HANDLE cms, const char* in, int len, char** out, int* outLen);
int MXAPI CL_Envelop(MX_HANDLE cms, const char* data, int len, char** out, int* outLen);
int MXAPI CL_PutRecipientKmCert(MX_HANDLE cms, const char* certText, int len);
int MXAPI CL_Sign(MX_HANDLE cms, const char* data, int len, char** out, int* outLen, int options);
int MXAPI CLW_Sign(MX_HANDLE cms, const char* text, int len, char** out, int* outLen, char** signerCertOut, int options,
                   int reserved1, int reserved2);
int MXAPI CL_Verify(MX_HANDLE cms, const char* signedData, int len, char** contentOut, int* contentLen, int options);
int MXAPI CL_Free(void* buffer);

#ifdef __cplusplus
}
#endif

#endif /* MXSHIM_H */
