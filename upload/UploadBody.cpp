// The upload worker: connection, the file, the POST with the request description as extra
// headers, the body of encrypted blocks, the end of the request while the server checks the
// file, and the server's result text.
#include <string>

#include "framework/Resources.h"
#include "front/CryptoService.h"
#include "platform/PlatformUtils.h"
#include "resources/resource.h"
#include "upload/UploadDlg.h"
#include "upload/UploadRules.h"

namespace {

constexpr char kResultHeader[] = "PEMU-Error-Code";
constexpr int kMaxWriteCalls = 20;
// The ciphertext of consecutive blocks goes out in pieces of up to this size: every
// InternetWriteFile is two wineserver round trips here (and a kernel call on Windows), so a
// call per 1056-byte block would bound the upload far below the network.
constexpr size_t kPieceSize = 64 * 1024;
constexpr DWORD kResponseChunk = 1024;

}  // namespace

void CUploadDlg::Run() {
    WaitForSingleObject(m_evReady, INFINITE);
    // A URL that could not be parsed has ended the dialog already.
    if (m_bUrlParsed) RunUpload();
}

void CUploadDlg::RunUpload() {
    TakeBroker();
    PlayAnimation();
    if (!OpenConnection()) {
        EndWaitPhase();
        return;
    }
    if (m_bAbort) return Fail(IDS_UPLOAD_CANCELLED);

    m_fileSend.Reset(CreateFileA(m_strSendPath, GENERIC_READ, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_fileSend.IsValid()) return Fail(IDS_UPLOAD_OPEN_FAILED);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(m_fileSend, &size)) size.QuadPart = 0;

    if (!OpenPostRequest()) {
        EndWaitPhase();
        return;
    }
    if (m_bAbort) return Fail(IDS_UPLOAD_CANCELLED);

    if (!SendUploadBody(m_hRequest, DWORD(size.QuadPart))) {
        // The specific message has been shown; the stored one is not.
        m_bAbort = TRUE;
        return Fail(IDS_UPLOAD_FAILED);
    }
    if (m_bAbort) return Fail(IDS_UPLOAD_CANCELLED);

    m_strResult = GetHeader(kResultHeader);
    m_trace.Line("result \"%s\"", m_strResult.GetString());
    if (m_strResult.IsEmpty()) {
        FailWithCode(IDS_NO_RESPONSE_MESSAGE, GetLastError());
        return;
    }
    if (m_bAbort) return Fail(IDS_UPLOAD_CANCELLED);
    ReadResponseBody(m_hRequest);
    m_ctlAnimate.Stop();
    PostTransferDone(0);
}

CUploadDlg::PieceResult CUploadDlg::WritePiece(HINTERNET hRequest, const char* pData, DWORD dwLength) {
    ++m_nPiecesWritten;
    DWORD done = 0;
    for (int call = 0; call < kMaxWriteCalls; ++call) {
        if (m_bAbort) return PieceResult::Cancelled;
        DWORD written = 0;
        if (!InternetWriteFile(hRequest, pData + done, dwLength - done, &written)) return PieceResult::Failed;
        done += written;
        if (done >= dwLength) return PieceResult::Written;
    }
    return PieceResult::TooSlow;
}

BOOL CUploadDlg::SendUploadBody(HINTERNET hRequest, DWORD dwSize) {
    const BOOL bTotalKnown = dwSize > 0;
    if (bTotalKnown) SetProgressRangeBytes(dwSize);

    INTERNET_BUFFERSA buffers = {};
    buffers.dwStructSize = sizeof(buffers);
    buffers.lpcszHeader = m_strHeaders;
    buffers.dwHeadersLength = DWORD(m_strHeaders.GetLength());
    buffers.dwBufferTotal = AnnouncedBodyLength(dwSize);
    m_trace.Line("upload file=%s size=%lu announced=%lu", GetFileNameFromPath(m_strSendPath).GetString(),
                 static_cast<unsigned long>(dwSize), static_cast<unsigned long>(buffers.dwBufferTotal));
    if (m_bAbort) return FALSE;
    if (!HttpSendRequestExA(hRequest, &buffers, nullptr, 0, 0)) {
        const DWORD error = GetLastError();
        m_ctlAnimate.Stop();
        // A cancel closes the handles, and so fails the call it interrupts: that is the user's
        // cancel, not a failure to tell them about.
        if (!m_bAbort) ShowErrorWithCode("Sends the Request to the Server Failed. [%ld]", error);
        return FALSE;
    }
    if (m_bAbort) return FALSE;

    const DWORD dwStart = GetTickCount();
    DWORD dwLastTick = dwStart, dwSent = 0, dwLastSent = 0;
    int nLastPercent = 0;
    const CString fileName = GetFileNameFromPath(m_strSrcPath);
    CString line;
    AfxFormatString2(line, IDS_UPLOAD_CAPTION, fileName, "중...");
    m_ctlFileName.SetWindowText(line);
    SetStatusText("파일을 암호화하여 업로드 중입니다...");

    // Failure of a write, or a cancel before or during one: what the user sees is the same as
    // for a single block.
    auto reportPiece = [&](PieceResult result) {
        switch (result) {
            case PieceResult::Written: return TRUE;
            case PieceResult::Cancelled: EndUploadRequest(hRequest); return FALSE;
            case PieceResult::TooSlow:
                m_ctlAnimate.Stop();
                ShowErrorById(IDS_NETWORK_TOO_SLOW);
                return FALSE;
            case PieceResult::Failed: {
                const DWORD error = GetLastError();
                m_ctlAnimate.Stop();
                // As for the request: a write that the user's cancel interrupted ends quietly.
                if (!m_bAbort) ShowErrorWithCode("파일 업로드 실패하였습니다. [%ld]", error);
                return FALSE;
            }
        }
        return FALSE;
    };

    std::string piece;
    piece.reserve(kPieceSize);
    unsigned blocks = 0;
    char block[kUploadBlockSize];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(m_fileSend, block, kUploadBlockSize, &n, nullptr)) {
            m_ctlAnimate.Stop();
            ShowError("File Read Failed.");
            return FALSE;
        }
        // An empty last block (a size that is a multiple of the block) adds nothing: the announced
        // length counts nothing for it, so nothing may be written for it either.
        if (n > 0) {
            CModuleBuffer cipher;
            int nCipher = 0;
            if (!EncryptData(m_hWnd, block, int(n), &cipher, &nCipher)) return FALSE;
            if (piece.size() + size_t(nCipher) > kPieceSize) {
                if (!reportPiece(WritePiece(hRequest, piece.data(), DWORD(piece.size())))) return FALSE;
                piece.clear();
            }
            piece.append(cipher.Get(), size_t(nCipher));
            ++blocks;
        }
        const bool last = n < kUploadBlockSize;
        if (last && !piece.empty() && !reportPiece(WritePiece(hRequest, piece.data(), DWORD(piece.size()))))
            return FALSE;
        if (m_bAbort) {
            EndUploadRequest(hRequest);
            return FALSE;
        }
        dwSent += n;
        UpdateProgress(dwStart, &dwLastTick, dwSent, &dwLastSent, &nLastPercent, bTotalKnown, dwSize);
        if (last) break;
    }
    if (m_bAbort) return FALSE;

    m_trace.Line("body blocks=%u pieces=%u sent=%lu", blocks, m_nPiecesWritten, static_cast<unsigned long>(dwSent));
    const int max = GetProgressMax();
    if (max > 0) SetProgressPos(max);
    AfxFormatString2(line, IDS_UPLOAD_CAPTION, fileName, " 완료");
    m_ctlFileName.SetWindowText(line);
    if (HWND cancel = GetDlgItem(IDCANCEL)) ::EnableWindow(cancel, FALSE);
    SetStatusText("업로드한 파일의 오류를 체크하는 중입니다. 잠시만 기다리세요...");

    g_bUploadWaitStart = 1;
    const BOOL ended = EndUploadRequest(hRequest);
    EndWaitPhase();
    return ended;
}

BOOL CUploadDlg::EndUploadRequest(HINTERNET hRequest) {
    if (HttpEndRequestA(hRequest, nullptr, 0, 0)) return TRUE;
    const DWORD error = GetLastError();
    m_ctlAnimate.Stop();
    if (m_bAbort) return FALSE;
    ShowErrorWithCode("Ends the Upload Request Failed. [%ld]", error);
    return FALSE;
}

CString CUploadDlg::ReadResponseBody(HINTERNET hRequest) {
    CString body;
    char chunk[kResponseChunk];
    DWORD n = 0;
    while (InternetReadFile(hRequest, chunk, kResponseChunk, &n) && n > 0) body.Append(chunk, int(n));
    return body;
}
