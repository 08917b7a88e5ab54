// Thin wrappers over the security module: one call with the library's CMS handle, its result
// turned into 1 or 0, and a box owned by the host's window on failure.
#include <cstring>

#include "framework/CString.h"
#include "front/ErrorBox.h"
#include "front/GlobalState.h"
#include "front/SecurityErrors.h"
#include "front/VarnexExports.h"

namespace {

const char kDecryptFailed[] = "복호화 실패";
const char kEncryptFailed[] = "암호화 실패";
const char kBadServerCert[] = "잘못된 서버인증서 입니다.\r\n - ";
const char kSignFailed[] = " 서명실패 \r\n - ";
const char kVerifyFailed[] = "서명 검증을 실패하였습니다.";

// What follows the fixed text of a failure message.
enum class Tail {
    None,                // the fixed text alone
    ModuleText,          // the module's error text, even when it is empty
    ModuleTextOrSilent,  // the module's error text; no box at all when it is empty
};

void ShowFailure(const char* pszFixed, Tail tail, const char* pszModuleText) {
    if (tail == Tail::ModuleTextOrSilent && !*pszModuleText) return;
    CString strMessage(pszFixed);
    if (tail != Tail::None) strMessage += pszModuleText;
    ShowErrorBox(g_hCallerWnd, strMessage);
}

int Conclude(int nModuleResult, const char* pszFixed, Tail tail) {
    if (nModuleResult == 0) return 1;
    ShowFailure(pszFixed, tail, tail == Tail::None ? "" : CmsErrorText(g_hCms));
    return 0;
}

// A null text is the host's fault, not the module's: the module is not called, and the
// failure is shown as one without an error text.
int RefuseNullText(const char* pszFixed, Tail tail) {
    ShowFailure(pszFixed, tail, "");
    return 0;
}

int TextLength(const char* pszText) { return int(strlen(pszText)); }

}  // namespace

int XF_Decrypt(const char* pIn, int nLength, char** ppOut, int* pnOutLen) {
    return Conclude(CL_Decrypt(g_hCms, pIn, nLength, ppOut, pnOutLen), kDecryptFailed, Tail::None);
}

int XF_Encrypt(const char* pszText, char** ppOut, int* pnOutLen) {
    if (!pszText) return RefuseNullText(kEncryptFailed, Tail::None);
    return Conclude(CL_Encrypt(g_hCms, pszText, TextLength(pszText), ppOut, pnOutLen), kEncryptFailed, Tail::None);
}

int XF_EncryptEx(const char* pIn, int nLength, char** ppOut, int* pnOutLen) {
    return Conclude(CL_Encrypt(g_hCms, pIn, nLength, ppOut, pnOutLen), kEncryptFailed, Tail::None);
}

int XF_Envelop(const char* pszText, char** ppOut, int* pnOutLen) {
    if (!pszText) return RefuseNullText(kEncryptFailed, Tail::None);
    return Conclude(CL_Envelop(g_hCms, pszText, TextLength(pszText), ppOut, pnOutLen), kEncryptFailed, Tail::None);
}

int XF_PutOtherCert(const char* pszCertificate) {
    if (!pszCertificate) return RefuseNullText(kBadServerCert, Tail::ModuleText);
    return Conclude(CL_PutRecipientKmCert(g_hCms, pszCertificate, TextLength(pszCertificate)), kBadServerCert,
                    Tail::ModuleText);
}

int XF_SignData(const char* pszText, char** ppOut, int* pnOutLen) {
    if (!pszText) return RefuseNullText(kSignFailed, Tail::ModuleText);
    return Conclude(CL_Sign(g_hCms, pszText, TextLength(pszText), ppOut, pnOutLen, 0), kSignFailed, Tail::ModuleText);
}

int XFW_SignData(const char* pszText, char** ppOut, int* pnOutLen, char** ppSignerCert) {
    if (!pszText) return RefuseNullText(kSignFailed, Tail::ModuleTextOrSilent);
    return Conclude(
        CLW_Sign(g_hCms, pszText, TextLength(pszText), ppOut, pnOutLen, ppSignerCert, CLW_SIGN_UTF16LE, 0, 0),
        kSignFailed, Tail::ModuleTextOrSilent);
}

int XF_VerifySignature(const char* pSigned, int nLength, char** ppContent, int* pnContentLen) {
    return Conclude(CL_Verify(g_hCms, pSigned, nLength, ppContent, pnContentLen, 0), kVerifyFailed, Tail::None);
}

int XF_FreeDLL(void* pBuffer) { return CL_Free(pBuffer); }
