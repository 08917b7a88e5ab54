/*
 * Finds the running exe's full path, loads the type library embedded in it without touching the
 * registry, and takes IFileBroker's type information from that library.
 */
#include "BrokerTypeLib.h"

#include "FileBroker.h"

#include "framework/Owners.h"

std::wstring BrokerModulePath() {
    std::wstring strPath(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, &strPath[0], static_cast<DWORD>(strPath.size()));
        if (n == 0) return std::wstring();
        if (n < strPath.size()) {
            strPath.resize(n);
            return strPath;
        }
        // A return equal to the buffer size means the path was cut off, so the buffer doubles
        // (260, then 520) and the call is retried.
        strPath.resize(strPath.size() * 2);
    }
}

HRESULT LoadBrokerTypeLib(ITypeLib** ppTypeLib) {
    const std::wstring strPath = BrokerModulePath();
    if (strPath.empty()) return HRESULT_FROM_WIN32(GetLastError());
    // REGKIND_NONE only loads the library, so registering it is left to RegisterBrokerServer.
    return LoadTypeLibEx(strPath.c_str(), REGKIND_NONE, ppTypeLib);
}

HRESULT LoadBrokerTypeInfo(ITypeInfo** ppTypeInfo) {
    CComRef<ITypeLib> pTypeLib;
    HRESULT hr = LoadBrokerTypeLib(&pTypeLib);
    if (FAILED(hr)) return hr;
    return pTypeLib->GetTypeInfoOfGuid(IID_IFileBroker, ppTypeInfo);
}
