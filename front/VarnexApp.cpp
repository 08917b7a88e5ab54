#include "front/VarnexApp.h"
#include "upload/FileBrokerAcquisition.h"

#include <objbase.h>

#include "framework/CString.h"
#include "framework/MessageBox.h"
#include "front/GlobalState.h"
#include "front/SecurityErrors.h"

namespace {

const char kAppId[] = "tavel";
const char kApiOptions[] = "DbxgcpdQojjbq=ZAVQ$epVxwagctsg=WEULX$fgnSmcjcIfnzuo=RDYC_Y7";

// Whether the load hook's CoInitializeEx took a reference on the loading thread. A host thread
// that is already in a single-threaded apartment refuses it, and must then not lose its own
// reference to the final release's CoUninitialize.
bool g_bComInitialized = false;

// At load and unload the host's window is not known yet (or any more): the framework's box,
// captioned with the application title.
void ShowSecurityModuleFailure(const char* pszWhat) {
    const CString strMessage = CString(pszWhat) + ApiErrorText(g_hSecApi);
    AfxMessageBox(strMessage, MB_OK | MB_ICONERROR);
}

}  // namespace

CVarnexApp::CVarnexApp() : CWinApp(nullptr) {}

BOOL CVarnexApp::InitInstance() {
    // A failing security module is reported and otherwise ignored: the library stays loaded and
    // every later call hands the null handle on, so the module reports its own failure.
    g_hSecApi = CL_InitAPI(kAppId, kApiOptions);
    if (!g_hSecApi) ShowSecurityModuleFailure("brimlok 보안 모듈 초기화 실패:\r\n\r\n  - ");
    g_hCms = CL_InitCMSHandle(g_hSecApi);
    if (!g_hCms) ShowSecurityModuleFailure("brimlok 보안 모듈 초기화 실패:\r\n\r\n  - ");

    g_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    return CWinApp::InitInstance();
}

int CVarnexApp::ExitInstance() {
    // Finishing the API context also ends its CMS handle.
    if (CL_FinishAPI(g_hSecApi) != 0) ShowSecurityModuleFailure("brimlok 보안 모듈 종료 실패:\r\n\r\n  - ");
    return CWinApp::ExitInstance();
}

void CVarnexApp::OnFinalRelease() {
    ReleaseFileBroker();
    if (g_bComInitialized) {
        g_bComInitialized = false;
        CoUninitialize();
    }
    CWinApp::OnFinalRelease();
}
