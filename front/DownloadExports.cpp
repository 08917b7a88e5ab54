// The download exports and the small ones around them: caller-facing state (saved file name,
// preferred folder) and the local file picker.
#include <windows.h>
#include <commdlg.h>

#include "download/HttpFileDownloadDlg.h"
#include "framework/Module.h"
#include "front/ExcelConversion.h"
#include "front/GlobalState.h"
#include "front/PathConstants.h"
#include "front/VarnexExports.h"
#include "platform/PlatformUtils.h"
#include "upload/FileBrokerAcquisition.h"

namespace {

constexpr int kDefaultWait = -1;

const char* TextOrEmpty(const char* psz) { return psz ? psz : ""; }

void ShowCompletion(const char* pszText) {
    MessageBoxA(g_hCallerWnd, pszText, "다운로드 완료", MB_OK | MB_ICONINFORMATION);
}

bool ShowsCompletion(int nSaveMode) { return nSaveMode == 0 || nSaveMode == 3; }

// After a stored Excel download: the text in the work folder becomes the Excel file the user
// chose, and the text goes either way.
void ConvertToChosenExcelFile(const CHttpFileDownloadDlg& dlg) {
    CString error;
    if (ConvertTextToExcel(dlg.m_strSavePath, dlg.m_strExcelPath, error)) {
        ShowCompletion("Excel파일 다운로드가 완료되었습니다!");
        g_strSavedFileName = dlg.m_strExcelPath;
    } else {
        g_strSavedFileName.Empty();
        if (!error.IsEmpty()) MessageBoxA(g_hCallerWnd, error, "에러", MB_OK | MB_ICONERROR);
    }
    BrokerDeleteFile(dlg.m_strSavePath);
}

}  // namespace

extern "C" int XF_getRemoteFileByLine(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                                      int nWaitSecs, const char* pszLineEnd) {
    // The dialog template and the strings are the library's, not the host's.
    CLibraryResourceScope resources;
    if (!AcquireFileBroker()) return 0;
    g_strSavedFileName.Empty();

    CHttpFileDownloadDlg dlg;
    dlg.m_strURL = TextOrEmpty(pszURL);
    dlg.m_strFileName = TextOrEmpty(pszFileName);
    dlg.m_strParam = TextOrEmpty(pszParam);
    dlg.m_nSaveMode = nSaveMode;
    dlg.m_nWaitSecs = nWaitSecs;
    dlg.m_strLastDir = g_strLastDownDir;
    dlg.m_strLineEnd = TextOrEmpty(pszLineEnd);
    dlg.m_strInitDir = g_strInitDownPath.IsEmpty() ? g_strDefaultDownDir : g_strInitDownPath;
    dlg.m_pBrokerUnk = g_pFileBroker;

    const bool stored = dlg.DoModal() == IDOK;
    // A broker whose process has gone is never usable again: the next transfer makes a new one.
    if (dlg.BrokerGone()) ReleaseFileBroker();
    if (stored) {
        g_strLastDownDir = dlg.m_strSaveDir;
        g_strSavedFileName = dlg.m_strSavePath;
        if (dlg.m_bExcel)
            ConvertToChosenExcelFile(dlg);
        else if (ShowsCompletion(nSaveMode))
            ShowCompletion("파일 다운로드가 완료되었습니다!");
    }
    // The preferred folder serves one download only.
    g_strInitDownPath.Empty();
    return stored ? 1 : 0;
}

extern "C" int XF_getRemoteFileByWait(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                                      int nWaitSecs) {
    return XF_getRemoteFileByLine(pszURL, pszFileName, pszParam, nSaveMode, nWaitSecs, nullptr);
}

extern "C" int XF_getRemoteFile(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode) {
    return XF_getRemoteFileByLine(pszURL, pszFileName, pszParam, nSaveMode, kDefaultWait, nullptr);
}

extern "C" int XF_GetSavedFileName(char* pszBuffer) {
    if (!pszBuffer) return 0;
    if (g_strSavedFileName.IsEmpty()) {
        *pszBuffer = '\0';
        return 0;
    }
    memcpy(pszBuffer, g_strSavedFileName.GetString(), size_t(g_strSavedFileName.GetLength()) + 1);
    return g_strSavedFileName.GetLength() + 1;
}

extern "C" void XF_SetInitDownPath(const char* pszPath) {
    if (!pszPath || !*pszPath)
        g_strInitDownPath.Empty();
    else
        g_strInitDownPath = ExpandPathMacros(pszPath);
}

extern "C" void XF_LocalFileSelect(char* pszBuffer) {
    if (!pszBuffer) return;
    char initialDir[MAX_PATH] = {};
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, initialDir);
    if (n == 0 || n >= MAX_PATH) lstrcpyA(initialDir, "C:\\");
    char chosen[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    // The full structure shows the newer dialog with the places bar; older systems take the
    // structure without its last three members.
    ofn.lStructSize = IsWin2000OrLater() ? sizeof(OPENFILENAMEA) : OPENFILENAME_SIZE_VERSION_400A;
    ofn.lpstrFilter = "All Files (*.*)\0\0";
    ofn.lpstrFile = chosen;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = initialDir;
    // Without OFN_NOCHANGEDIR: a confirmed choice moves the current directory there.
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!GetOpenFileNameA(&ofn)) {
        *pszBuffer = '\0';
        return;
    }
    lstrcpyA(pszBuffer, chosen);
    // The next call starts in the chosen file's folder. Windows' dialog moves there itself;
    // Wine's does not, so the library does it for both.
    const CString folder = CString(chosen).Left(CString(chosen).ReverseFind('\\'));
    if (!folder.IsEmpty()) SetCurrentDirectoryA(folder.GetLength() == 2 ? folder + "\\" : folder);
}
