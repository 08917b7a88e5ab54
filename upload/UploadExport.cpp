// The upload export: size limit, the check extract, compression through the zip library, the
// upload dialog and the decision on the server's result text. Boxes are owned by the caller's
// window.
#include <windows.h>

#include <vector>

#include "framework/Module.h"
#include "front/GlobalState.h"
#include "front/VarnexExports.h"
#include "platform/PlatformUtils.h"
#include "upload/FileBrokerAcquisition.h"
#include "upload/UploadDlg.h"
#include "upload/UploadRules.h"

// The zip library, imported by name: C names, the caller removes the arguments.
extern "C" int __cdecl MZ_MakeZipFile(const char* pszSource, const char* pszArchive);
extern "C" void __cdecl MZ_GetLastError(char* pszBuffer);

namespace {

constexpr char kCheckFileName[] = "checkData.tmp";
constexpr DWORD kCopyChunk = 64 * 1024;
constexpr int kZipErrorBufferSize = 256;

void ShowError(const char* pszText) { MessageBoxA(g_hCallerWnd, pszText, "에러", MB_OK | MB_ICONERROR); }

enum class CopyResult { Copied, Short, Failed };

// Copies length bytes from the source's current position to the extract, in pieces.
CopyResult CopyBytes(HANDLE hSource, HANDLE hExtract, DWORD dwLength, std::vector<char>& buffer) {
    while (dwLength > 0) {
        const DWORD want = dwLength < kCopyChunk ? dwLength : kCopyChunk;
        DWORD got = 0, written = 0;
        if (!ReadFile(hSource, buffer.data(), want, &got, nullptr)) return CopyResult::Failed;
        if (got == 0) return CopyResult::Short;
        if (!WriteFile(hExtract, buffer.data(), got, &written, nullptr) || written != got) return CopyResult::Failed;
        dwLength -= got;
    }
    return CopyResult::Copied;
}

}  // namespace

// The check extract: the first nHead and the last nTail bytes of the open source, in the work
// folder. Shows what went wrong and returns FALSE on failure.
BOOL MakeCheckDataFile(HANDLE hSource, int nHead, int nTail, char* pszExtractPath) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(hSource, &size)) size.QuadPart = 0;
    if (!CheckExtractFits(nHead, nTail, uint64_t(size.QuadPart))) {
        ShowError("파일 크기가 올바르지 않습니다.");
        return FALSE;
    }
    const CString path = GetWorkTempDir() + kCheckFileName;
    lstrcpynA(pszExtractPath, path, MAX_PATH);
    CKernelHandle extract(
        CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!extract.IsValid()) {
        ShowError("파일 체크에 실패하였습니다.");
        return FALSE;
    }
    std::vector<char> buffer(kCopyChunk);
    CopyResult result = CopyResult::Copied;
    if (nHead > 0) {
        SetFilePointer(hSource, 0, nullptr, FILE_BEGIN);
        result = CopyBytes(hSource, extract, DWORD(nHead), buffer);
    }
    if (result == CopyResult::Copied && nTail > 0) {
        LARGE_INTEGER at;
        at.QuadPart = -LONGLONG(nTail);
        if (!SetFilePointerEx(hSource, at, nullptr, FILE_END)) {
            result = CopyResult::Failed;
        } else {
            result = CopyBytes(hSource, extract, DWORD(nTail), buffer);
            SetFilePointer(hSource, 0, nullptr, FILE_BEGIN);
        }
    }
    if (result == CopyResult::Short) {
        ShowError("잘못된 형식의 파일입니다.");
        return FALSE;
    }
    if (result == CopyResult::Failed) {
        ShowError("파일을 읽을 수 없습니다.");
        return FALSE;
    }
    return TRUE;
}

// Packs the file if asked, runs the upload dialog and decides on the server's result text.
BOOL SendFileWithDialog(const CString& strPath, const CString& strURL, int nCompress, int nHead, int nTail,
                        const CString& strHeaders) {
    CUploadDlg dlg;
    const CString fileName = GetFileNameFromPath(strPath);
    dlg.m_strSrcPath = strPath;
    dlg.m_strURL = strURL;
    dlg.m_strHeaders = strHeaders;
    const bool compress = nCompress == 1;
    if (compress) {
        CString zipDir;
        if (!GetZipSaveDir(zipDir)) {
            ShowError("압축파일 저장 경로를 얻어오지 못했습니다.");
            return FALSE;
        }
        dlg.m_strSendPath = zipDir + fileName + ".zip";
        if (MZ_MakeZipFile(strPath, dlg.m_strSendPath) == 0) {
            char error[kZipErrorBufferSize] = {};
            MZ_GetLastError(error);
            error[kZipErrorBufferSize - 1] = '\0';
            if (*error) ShowError(error);
            return FALSE;
        }
    } else {
        dlg.m_strSendPath = strPath;
    }
    if (!AcquireFileBroker()) return FALSE;
    dlg.m_strResult.Empty();
    dlg.m_pBrokerUnk = g_pFileBroker;

    const bool ended = dlg.DoModal() == IDOK;
    // A broker whose process has gone is never usable again: the next transfer makes a new one.
    if (dlg.BrokerGone()) ReleaseFileBroker();
    bool accepted = false;
    if (ended) {
        accepted = IsAcceptedResult(dlg.m_strResult.str());
        if (accepted) {
            // A check upload is a silent probe: only a whole-file upload tells the user.
            if (int32_t(uint32_t(nHead) + uint32_t(nTail)) <= 0)
                MessageBoxA(g_hCallerWnd, AcceptedMessage(dlg.m_strResult.str()).c_str(), "업로드 완료",
                            MB_OK | MB_ICONINFORMATION);
        } else {
            ShowError(dlg.m_strResult);
        }
    }
    // The archive goes whenever the dialog has run.
    if (compress) BrokerDeleteFile(dlg.m_strSendPath);
    return accepted ? TRUE : FALSE;
}

extern "C" int XF_SendEncFile(const char* pszPath, const char* pszURL, int nCompress, int nHead, int nTail) {
    CLibraryResourceScope resources;
    const CString path = pszPath ? pszPath : "";
    const CString url = pszURL ? pszURL : "";
    unsigned long long size = 0;
    // A file that cannot be opened is told as such, not as too large; a size past 4 GiB is
    // never taken modulo 2^32.
    if (!GetLocalFileSize64(path, &size)) {
        ShowError("선택하신 파일을 열 수 없습니다!");
        return 0;
    }
    if (!WithinUploadLimit(size)) {
        CString text;
        text.Format("업로드 파일의 크기는 %dMB를 초과할 수 없습니다.", 500);
        MessageBoxA(g_hCallerWnd, text, "경고", MB_OK | MB_ICONWARNING);
        return 0;
    }
    CreateDirectoryTree(GetWorkTempDir());
    const CString description = RequestDescription(GetFileNameFromPath(path).str(), nCompress == 1).c_str();

    if (!IsCheckUpload(nHead, nTail))
        return SendFileWithDialog(path, url, nCompress, nHead, nTail, description) ? 1 : 0;

    char extractPath[MAX_PATH] = {};
    {
        CKernelHandle source(
            CreateFileA(path, GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!source.IsValid()) {
            ShowError("선택하신 파일을 열 수 없습니다!");
            return 0;
        }
        if (!MakeCheckDataFile(source, nHead, nTail, extractPath)) return 0;
    }
    if (!SendFileWithDialog(extractPath, url, nCompress, nHead, nTail, description)) return 0;
    BrokerDeleteFile(extractPath);
    return 1;
}
