// The download worker: location, request, waiting phase, status and header checks, then the body
// as a sequence of independently encrypted records, each decrypted, converted for the line-end
// option and written through the file broker.
#include "download/BodyReadAhead.h"
#include "download/DecimalValue.h"
#include "download/ErrorCodeCheck.h"
#include "download/HttpFileDownloadDlg.h"
#include "download/LineEnds.h"
#include "download/RecordAssembly.h"
#include "front/CryptoService.h"
#include "front/ErrorBox.h"
#include "resources/resource.h"

namespace {

// Plaintext goes to the broker in pieces of this size: each broker call is a cross-process
// round trip, so a piece per call instead of a call per record (or per line). Measured with
// scripts/bench.sh download: 512 KiB beat 256 KiB pinned and not pinned; 1 MiB gained little
// more and brought the working set to the edge of its 2 MB margin.
constexpr size_t kBrokerPieceSize = 512 * 1024;

constexpr char kErrorCodeHeader[] = "PEMU-Error-Code";
constexpr char kFileLengthHeader[] = "PEMU-File-Length";

bool IsAcceptedStatus(long code) { return code == 200 || code == 206 || code == 401 || code == 407; }

}  // namespace

bool CHttpFileDownloadDlg::AbortCheck() {
    if (!m_bAbort) return false;
    PostTransferDone(0);
    return true;
}

void CHttpFileDownloadDlg::Run() {
    RunDownload();
    // The writer thread ends here, before the worker lets the broker go.
    m_pGatherer.reset();
}

void CHttpFileDownloadDlg::RunDownload() {
    TakeBroker();
    ::SetFocus(m_hWnd);
    ::SetForegroundWindow(m_hWnd);

    if (!ChooseSaveLocation()) {
        // Nothing to download: the dialog ends as cancelled, without showing string 202.
        m_bAbort = TRUE;
        Fail(IDS_OPEN_SAVE_FILE_FAILED);
        return;
    }
    // The broker's pieces are written on a thread of their own (in the same apartment as this
    // worker, so the broker's proxy serves it too) while the next piece is read and decrypted.
    m_trace.Line("save mode=%d path=%s line_end=%s", m_nSaveMode, m_strSavePath.GetString(), m_strLineEnd.GetString());
    m_pGatherer = std::make_unique<CWriteGatherer>(
        kBrokerPieceSize,
        [this](const char* pData, size_t nLength) { return BrokerWrite(pData, DWORD(nLength)) != FALSE; },
        [] { return std::make_shared<CComApartment>(COINIT_MULTITHREADED); });
    PlayAnimation();

    if (!OpenConnection() || AbortCheck()) return;
    if (!OnConnected()) {
        PostTransferDone(0);
        return;
    }
    if (!OpenRequest() || AbortCheck()) return;

    g_bRequestSent = 1;
    // Blocks while the server builds the file; the waiting bar fills meanwhile.
    if (!SendRequest()) return;
    EndWaitingPhase();
    if (AbortCheck()) return;

    const CString status = QueryInfo(HTTP_QUERY_STATUS_CODE);
    if (status.IsEmpty()) return;
    const long code = LeadingDecimal(status);
    if (!IsAcceptedStatus(code)) {
        FailWithCode(IDS_BAD_HTTP_STATUS, DWORD(code));
        return;
    }
    if (AbortCheck()) return;
    SetStatusTextId(IDS_BUILDING_FILE);

    const CString errorCode = GetHeader(kErrorCodeHeader);
    if (!errorCode.IsEmpty() && !CheckErrorCode(errorCode)) {
        m_bAbort = TRUE;
        Fail(IDS_BAD_HTTP_STATUS);
        return;
    }
    ReadBody();
}

void CHttpFileDownloadDlg::ReadBody() {
    if (AbortCheck()) return;
    // Without a declared length the whole body is taken and only the rate can be shown.
    const CString lengthText = QueryCustomHeader(kFileLengthHeader);
    const BOOL bLengthKnown = !lengthText.IsEmpty();
    const DWORD dwDeclared = bLengthKnown ? DWORD(LeadingDecimal(lengthText)) : 0;
    m_trace.Line(bLengthKnown ? "body declared=%lu" : "body declared=unknown", static_cast<unsigned long>(dwDeclared));
    if (bLengthKnown) {
        SetProgressPos(0);
        SetProgressRangeBytes(dwDeclared);
    }
    // The HTTP length of the body, when the answer gives one: a connection that ends before it
    // was cut off, with or without a declared file length.
    DWORD dwHttpLength = 0, dwHttpLengthSize = sizeof(dwHttpLength);
    const bool bHttpLengthKnown = HttpQueryInfoA(m_hRequest, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                                 &dwHttpLength, &dwHttpLengthSize, nullptr) != FALSE;

    if (AbortCheck()) return;
    SetStatusTextId(IDS_DOWNLOADING);
    const DWORD dwStart = GetTickCount();
    DWORD dwLastTick = dwStart, dwLastDone = 0, dwConsumed = 0;
    DWORD dwReceived = 0;  // body bytes as read, before clipping to the declared length
    int nLastPercent = 0;
    m_ctlAnimate.Stop();
    m_ctlAnimate.Open(IDR_AVI_TRANSFER);
    PlayAnimation();

    if (AbortCheck()) return;
    // The connection is read in large reads and the records are cut from them (see
    // BodyReadAhead.h): a WinINet read per record would cost its round trips per record.
    CBodyReadAhead readAhead(
        [this](char* pDest, uint32_t nWant, uint32_t* pGot) {
            DWORD got = 0;
            const BOOL ok = InternetReadFile(m_hRequest, pDest, nWant, &got);
            *pGot = got;
            return ok != FALSE;
        },
        [] { return uint32_t(GetTickCount()); });
    const ReadFunction read = [&readAhead](char* pDest, uint32_t nWant, uint32_t* pGot) {
        return readAhead.Read(pDest, nWant, pGot);
    };
    const AbortQuery aborted = [this] { return m_bAbort != FALSE; };
    const bool lineWriter = UsesLineWriter(m_strLineEnd);
    char block[kRecordSize];
    unsigned records = 0;
    // One line for the body however it ends: records and bytes taken, pieces handed to the broker.
    struct CBodyLine {
        CHttpFileDownloadDlg& dlg;
        const unsigned& records;
        const DWORD& consumed;
        const CBodyReadAhead& reads;
        ~CBodyLine() {
            dlg.m_trace.Line("body records=%u received=%lu reads=%u pieces=%u", records,
                             static_cast<unsigned long>(consumed), reads.Reads(),
                             dlg.m_pGatherer ? dlg.m_pGatherer->Pieces() : 0u);
        }
    } bodyLine{*this, records, dwConsumed, readAhead};
    for (;;) {
        const RecordRead record = AssembleRecord(block, read, aborted);
        if (record.status == RecordStatus::Ready) ++records;
        if (record.status == RecordStatus::ReadFailed) {
            FailWithCode(IDS_DOWNLOAD_FAILED, GetLastError());
            return;
        }
        if (record.status == RecordStatus::TooManyReads) {
            Fail(IDS_NETWORK_TOO_SLOW);
            return;
        }
        DWORD n = record.length;
        // The connection ended (a short record or a read of nothing) before the declared length
        // or before the HTTP length: the body was cut off. Stored as it is, it would be a
        // partial file reported as complete.
        const bool bEnded = !m_bAbort && n < kRecordSize;
        if (bEnded &&
            ((bLengthKnown && dwConsumed + n < dwDeclared) || (bHttpLengthKnown && dwReceived + n < dwHttpLength))) {
            m_trace.Line("body cut off after %lu bytes", static_cast<unsigned long>(dwReceived + n));
            FailWithCode(IDS_DOWNLOAD_FAILED, ERROR_INTERNET_CONNECTION_RESET);
            return;
        }
        dwReceived += n;
        if (record.status == RecordStatus::Ready) {
            if (bLengthKnown) n = ClipToDeclared(n, dwConsumed, dwDeclared);
            if (m_bAbort) {
                DiscardOutput();
                PostTransferDone(0);
                return;
            }
            // Bytes past the declared length are not part of the file: a record that lies wholly
            // beyond it ends the body instead of going to the decryption as an empty record.
            if (n > 0) {
                CModuleBuffer plain;
                int nPlain = 0;
                if (!DecryptData(m_hWnd, block, int(n), &plain, &nPlain)) {
                    m_trace.Line("record %u not decrypted: box shown", records);
                    m_bAbort = TRUE;
                    DiscardOutput();
                    PostTransferDone(0);
                    return;
                }
                if (lineWriter) {
                    if (!WriteLines(plain.Get(), nPlain)) {
                        m_bAbort = TRUE;
                        return;
                    }
                } else if (!WriteGathered(plain.Get(), size_t(nPlain))) {
                    ShowWriteFailureAndReport();
                    return;
                }
            }
        }
        if (m_bAbort) {
            DiscardOutput();
            PostTransferDone(0);
            return;
        }
        dwConsumed += n;
        UpdateProgress(dwStart, &dwLastTick, dwConsumed, &dwLastDone, &nLastPercent, bLengthKnown, dwDeclared);
        if (n != 0 && !m_bAbort && (!bLengthKnown || dwConsumed <= dwDeclared)) continue;
        break;
    }

    // The end of the body, or a cancel noticed after a whole record: the gathered bytes go out
    // before the file is closed and kept. A piece or a close that fails ends the run as a
    // failed write does, never as a success with a short file.
    if (!m_pGatherer->Flush()) {
        if (lineWriter) {
            ShowWriteFailureAndReport();
            m_bAbort = TRUE;
        } else {
            ShowWriteFailureAndReport();
        }
        return;
    }
    m_bOutputCreated = false;
    if (!BrokerCloseFile()) {
        m_bOutputCreated = true;
        ShowWriteFailureAndReport();
        return;
    }
    PostTransferDone(0);
}

bool CHttpFileDownloadDlg::WriteGathered(const char* pData, size_t nLength) { return m_pGatherer->Add(pData, nLength); }

void CHttpFileDownloadDlg::ShowWriteFailureAndReport() {
    const DWORD dwError = GetLastError();
    m_trace.Line("broker write failed: box \"파일에 쓰기 실패!\"");
    MessageBoxA(m_hWnd, "파일에 쓰기 실패!", "파일 에러", MB_OK | MB_ICONERROR);
    FailWithCode(IDS_DOWNLOAD_FAILED, dwError);
}

BOOL CHttpFileDownloadDlg::WriteLines(const char* pData, int nLength) {
    // The whole record converted, then one write: a line per broker call would cost a
    // cross-process round trip per line.
    m_lineBuffer.clear();
    AppendWithLineEnds(pData, nLength > 0 ? size_t(nLength) : 0, LineEndModeOf(m_strLineEnd), m_lineBuffer);
    if (WriteGathered(m_lineBuffer.data(), m_lineBuffer.size())) return TRUE;
    ShowWriteFailureAndReport();
    return FALSE;
}

BOOL CHttpFileDownloadDlg::CheckErrorCode(const char* pszValue) {
    const ErrorCodeVerdict verdict = JudgeErrorCode(pszValue);
    if (verdict != ErrorCodeVerdict::Accepted) m_trace.Line("result code rejected");
    switch (verdict) {
        case ErrorCodeVerdict::Accepted: return TRUE;
        case ErrorCodeVerdict::RejectedSilently: return FALSE;
        case ErrorCodeVerdict::RejectedShowValue: ShowErrorBox(m_hWnd, pszValue); return FALSE;
        case ErrorCodeVerdict::RejectedShowGeneric:
            ShowErrorBox(m_hWnd, "Error, 파일을 다운로드 할 수 없습니다!");
            return FALSE;
    }
    return FALSE;
}
