#include "front/CryptoService.h"

#include "framework/CString.h"
#include "front/ErrorBox.h"
#include "front/GlobalState.h"
#include "front/SecurityErrors.h"

namespace {

using CipherCall = int(MXAPI*)(MX_HANDLE, const char*, int, char**, int*);

BOOL RunCipher(CipherCall call, const char* pszFailure, HWND hOwner, const char* pIn, int nLength, char** ppOut,
               int* pnOutLen) {
    if (call(g_hCms, pIn, nLength, ppOut, pnOutLen) == 0) return TRUE;
    // The text belongs to this thread's failing call; take it before anything else runs.
    const CString strMessage = CString(pszFailure) + CmsErrorText(g_hCms);
    ShowErrorBox(hOwner, strMessage);
    // The caller must not see (or free again) a buffer that is already released.
    if (ppOut) {
        CL_Free(*ppOut);
        *ppOut = nullptr;
    }
    if (pnOutLen) *pnOutLen = 0;
    return FALSE;
}

}  // namespace

CModuleBuffer::~CModuleBuffer() {
    if (m_p) CL_Free(m_p);
}

char** CModuleBuffer::operator&() {
    if (m_p) CL_Free(m_p);
    m_p = nullptr;
    return &m_p;
}

BOOL DecryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen) {
    return RunCipher(&CL_Decrypt, "복호화 실패.\r\n - ", hOwner, pIn, nLength, ppOut, pnOutLen);
}

BOOL EncryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen) {
    return RunCipher(&CL_Encrypt, "암호화 실패.\r\n - ", hOwner, pIn, nLength, ppOut, pnOutLen);
}
