#include "tests/front/VarnexLibrary.h"

CVarnexLibrary::CVarnexLibrary(const CModuleConfig& config) {
    config.Use();
    m_hModule = LoadLibraryA((BinDir() + "Varnex.dll").c_str());
    if (!m_hModule) return;
#define VX_RESOLVE(name) name = \
    reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(m_hModule, #name)));
    VX_RESOLVE(XF_SetCallerHwnd)
    VX_RESOLVE(XF_getRemoteFile)
    VX_RESOLVE(XF_getRemoteFileByWait)
    VX_RESOLVE(XF_getRemoteFileByLine)
    VX_RESOLVE(XF_GetSavedFileName)
    VX_RESOLVE(XF_SetInitDownPath)
    VX_RESOLVE(XF_LocalFileSelect)
    VX_RESOLVE(XF_SendEncFile)
    VX_RESOLVE(XF_Decrypt)
    VX_RESOLVE(XF_Encrypt)
    VX_RESOLVE(XF_EncryptEx)
    VX_RESOLVE(XF_Envelop)
    VX_RESOLVE(XF_PutOtherCert)
    VX_RESOLVE(XF_SignData)
    VX_RESOLVE(XFW_SignData)
    VX_RESOLVE(XF_VerifySignature)
    VX_RESOLVE(XF_FreeDLL)
#undef VX_RESOLVE
}

CVarnexLibrary::~CVarnexLibrary() { Unload(); }

void CVarnexLibrary::Unload() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

CHostWindow::CHostWindow()
    : m_hWnd(CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr)) {}

CHostWindow::~CHostWindow() {
    if (m_hWnd) DestroyWindow(m_hWnd);
}
