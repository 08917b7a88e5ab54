// Varnex.dll loaded the way a host loads it: LoadLibrary of a path, with the exports looked up by
// their plain names. The library's own folder is searched for what it imports (mxshim.dll and
// the rest sit beside it).
#pragma once

#include <windows.h>

#include <string>

#include "front/VarnexExports.h"

class CVarnexDll {
public:
    explicit CVarnexDll(const std::string& path);
    ~CVarnexDll();
    CVarnexDll(const CVarnexDll&) = delete;
    CVarnexDll& operator=(const CVarnexDll&) = delete;

    // Loaded, with every export found.
    bool IsLoaded() const { return m_hModule != nullptr; }
    // Why loading failed: the system's error number, or 0 when an export was missing.
    DWORD LoadError() const { return m_dwLoadError; }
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
    DWORD m_dwLoadError = 0;
};

// The folder of this program, with a trailing backslash.
std::string ProgramFolder();
