// Varnex.dll loaded the way a host loads it: LoadLibrary of the real DLL from the bin folder
// (which brings the real mxshim.dll beside it), with the exports looked up by name.
#pragma once

#include <windows.h>

#include <string>

#include "front/VarnexExports.h"
#include "tests/front/ModuleConfig.h"

class CVarnexLibrary {
public:
    // Loads the library with the security module reading this configuration.
    explicit CVarnexLibrary(const CModuleConfig& config);
    ~CVarnexLibrary();
    CVarnexLibrary(const CVarnexLibrary&) = delete;
    CVarnexLibrary& operator=(const CVarnexLibrary&) = delete;

    bool IsLoaded() const { return m_hModule != nullptr; }
    // Unloads now (the library's unload hook runs inside).
    void Unload();

#define VX_EXPORT(name) decltype(&::name) name = nullptr;
    VX_EXPORT(XF_SetCallerHwnd)
    VX_EXPORT(XF_getRemoteFile)
    VX_EXPORT(XF_getRemoteFileByWait)
    VX_EXPORT(XF_getRemoteFileByLine)
    VX_EXPORT(XF_GetSavedFileName)
    VX_EXPORT(XF_SetInitDownPath)
    VX_EXPORT(XF_LocalFileSelect)
    VX_EXPORT(XF_SendEncFile)
    VX_EXPORT(XF_Decrypt)
    VX_EXPORT(XF_Encrypt)
    VX_EXPORT(XF_EncryptEx)
    VX_EXPORT(XF_Envelop)
    VX_EXPORT(XF_PutOtherCert)
    VX_EXPORT(XF_SignData)
    VX_EXPORT(XFW_SignData)
    VX_EXPORT(XF_VerifySignature)
    VX_EXPORT(XF_FreeDLL)
#undef VX_EXPORT

private:
    HMODULE m_hModule = nullptr;
};

// A hidden top-level window of the test's thread, standing in for the host's window.
class CHostWindow {
public:
    CHostWindow();
    ~CHostWindow();
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;
    HWND Handle() const { return m_hWnd; }

private:
    HWND m_hWnd;
};
