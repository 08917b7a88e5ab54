#include "upload/FileBrokerAcquisition.h"

#include <shlobj.h>

#include "FileBroker.h"
#include "front/GlobalState.h"
#include "platform/PlatformUtils.h"
#include "transfer/BrokerHealth.h"

namespace {

void ShowCreationFailure(const char* pszText) { MessageBoxA(g_hCallerWnd, pszText, "오류", MB_OK | MB_ICONWARNING); }

// {A520A1A4-1780-4FF6-BD18-167343C5AF16}
const GUID kLocalAppDataLow = {0xA520A1A4, 0x1780, 0x4FF6, {0xBD, 0x18, 0x16, 0x73, 0x43, 0xC5, 0xAF, 0x16}};

}  // namespace

BOOL AcquireFileBroker() {
    if (g_pFileBroker) return TRUE;
    if (IsWindowsNT6()) {
        if (FAILED(CoCreateInstanceAsAdmin(nullptr, CLSID_FileBroker, IID_IFileBroker, g_pFileBroker.OutVoid()))) {
            ShowCreationFailure("CoCreateInstanceAsAdmin 획득 실패");
            return FALSE;
        }
        return TRUE;
    }
    if (FAILED(CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker,
                                g_pFileBroker.OutVoid()))) {
        ShowCreationFailure("CoCreateInstance 획득 실패");
        return FALSE;
    }
    return TRUE;
}

BOOL ReleaseFileBroker() {
    g_pFileBroker.Release();
    return TRUE;
}

BOOL BrokerDeleteFile(const CString& strPath) {
    // Every caller acquired the broker first: no broker here means the transfer found its process
    // gone and released it. The archive, the check extract or the Excel text goes all the same.
    if (g_pFileBroker) {
        const HRESULT hr = g_pFileBroker->FileDelete(CBstrText::FromAnsi(strPath, strPath.GetLength()));
        if (!IsBrokerGoneResult(hr)) return SUCCEEDED(hr) && hr != S_FALSE;
        ReleaseFileBroker();
    }
    return DeleteFileLeftByGoneBroker(strPath);
}

BOOL GetZipSaveDir(CString& strDir) {
    if (!IsWindowsNT6()) {
        strDir = GetWorkTempDir();
        return TRUE;
    }
    // Looked up at run time: systems before NT 6 have no known folders.
    using KnownFolderPathFn = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PWSTR*);
    const CLoadedLibrary shell("shell32.dll");
    const auto knownFolderPath = shell.Function<KnownFolderPathFn>("SHGetKnownFolderPath");
    CTaskMemory<WCHAR> wide;
    if (!knownFolderPath || FAILED(knownFolderPath(kLocalAppDataLow, 0, nullptr, &wide))) return FALSE;
    char path[MAX_PATH] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.Get(), -1, path, MAX_PATH - 1, nullptr, nullptr);
    strDir = CString(path) + "\\";
    return TRUE;
}
