/*
 * Loads the library by path and resolves each export by its name into the function-pointer
 * members. The object counts as loaded only when every lookup succeeded; otherwise the module is
 * freed again at once. Unload is shared by the destructor and callers, so it must tolerate running
 * twice.
 */
#include "host/support/VarnexDll.h"

CVarnexDll::CVarnexDll(const std::string& path) {
    // With LOAD_WITH_ALTERED_SEARCH_PATH, the DLL's own folder replaces the program's folder when
    // its imports are searched.
    m_hModule = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_hModule) {
        m_dwLoadError = GetLastError();
        return;
    }
    bool all = true;
#define VX_RESOLVE(name)                                                                                \
    name = reinterpret_cast<decltype(name)>(reinterpret_cast<void*>(GetProcAddress(m_hModule, #name))); \
    all = all && name != nullptr;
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
    if (!all) Unload();
}

CVarnexDll::~CVarnexDll() { Unload(); }

void CVarnexDll::Unload() {
    if (m_hModule) FreeLibrary(m_hModule);
    // The handle is nulled so that a second call, such as the destructor after an explicit Unload,
    // frees nothing.
    m_hModule = nullptr;
}

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full(path);
    // For "C:\app\host.exe" this gives "C:\app\". Without a separator, npos + 1 wraps to 0 and the
    // result is empty.
    return full.substr(0, full.find_last_of("\\/") + 1);
}
