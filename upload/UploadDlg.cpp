/*
 * Handles the dialog-thread side of an upload. The dialog points the base's control pointers at
 * its own controls, parses the URL and starts the wait-progress thread, then releases the worker
 * through m_evReady. The overall bar spans five times the file bar's maximum: the first fifth
 * follows the file bar, and the rest is stepped by the wait thread once g_bUploadWaitStart is set,
 * through WM_WAIT_PROGRESS. g_bUploadWaitStop ends that thread early on cancel, close or failure.
 */
#include "upload/UploadDlg.h"

#include "framework/Resources.h"
#include "resources/resource.h"

std::atomic<int> g_bUploadWaitStart{0};
std::atomic<int> g_bUploadWaitStop{0};
std::atomic<int> g_nUploadSizeKB{0};
std::atomic<int> g_nUploadWaitSteps{0};

namespace {

constexpr DWORD kStartPollMs = 5;
constexpr DWORD kWaitPauseMs = 100;
constexpr int kStepsPerPause = 10;

}  // namespace

// These pointers let the base's progress code drive this dialog's controls.
CUploadDlg::CUploadDlg(CWnd* pParent) : CHttpFileTransfer(IDD_UPLOAD, pParent) {
    m_pAnimate = &m_ctlAnimate;
    m_pProgress = &m_ctlFileProgress;
    m_pStatusText = &m_ctlStatus;
    m_pRateText = &m_ctlRate;
    m_pTimeLeftText = &m_ctlTimeLeft;
}

CUploadDlg::~CUploadDlg() = default;

void CUploadDlg::DoDataExchange(CDataExchange* pDX) {
    CHttpFileTransfer::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_UPLOAD_TOTAL_PROGRESS, m_ctlTotalProgress);
    DDX_Control(pDX, IDC_UPLOAD_FILE_TEXT, m_ctlFileName);
    DDX_Control(pDX, IDC_ANIMATE, m_ctlAnimate);
    DDX_Control(pDX, IDC_RATE_TEXT, m_ctlRate);
    DDX_Control(pDX, IDC_TIME_LEFT_TEXT, m_ctlTimeLeft);
    DDX_Control(pDX, IDC_PROGRESS, m_ctlFileProgress);
    DDX_Control(pDX, IDC_UPLOAD_STATUS_TEXT, m_ctlStatus);
}

BOOL CUploadDlg::OnInitDialog() {
    CHttpFileTransfer::OnInitDialog();
    // The worker waits for m_evReady: it connects with the parsed server and port and uses the
    // wait phase's flags and thread, all set here.
    m_bUrlParsed = ParseUrl() != FALSE;
    if (m_bUrlParsed) {
        g_bUploadWaitStart = 0;
        g_bUploadWaitStop = 0;
        if (CWinThread* thread = AfxBeginThread(UploadWaitProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
            // Created suspended so the auto-delete flag is cleared before the thread can end; the
            // CWinThread object then outlives the thread and can be joined.
            thread->m_bAutoDelete = FALSE;
            m_pWaitThread = thread;
            thread->ResumeThread();
        }
        SetStatusText("파일 업로드 준비중입니다.");
    }
    // Set even when parsing failed, so the worker wakes and returns without uploading.
    SetEvent(m_evReady);
    return TRUE;
}

UINT CUploadDlg::UploadWaitProc(LPVOID pParam) {
    CUploadDlg* self = static_cast<CUploadDlg*>(pParam);
    while (!g_bUploadWaitStart && !g_bUploadWaitStop) Sleep(kStartPollMs);
    // Read once, so a later range change does not alter a wait already running.
    const int steps = g_nUploadWaitSteps;
    for (int i = 0; i <= steps && !g_bUploadWaitStop; ++i) {
        ::SendMessageA(self->m_hWnd, WM_WAIT_PROGRESS, WPARAM(i), 0);
        // The pause also falls on step 0: with 40 steps, 41 messages are sent and 5 pauses of 100
        // ms are taken.
        if (i % kStepsPerPause == 0) Sleep(kWaitPauseMs);
    }
    ::PostMessageA(self->m_hWnd, WM_WAIT_DONE, 0, 0);
    return 0;
}

void CUploadDlg::SetProgressRange(int nMax) {
    g_nUploadSizeKB = nMax;
    // With nMax 1000 there are 4000 wait steps and a range of 0 to 5000; wait positions run from
    // 1000 to 5000.
    g_nUploadWaitSteps = 4 * nMax;
    {
        CProgressLock lock(*this);
        m_ctlTotalProgress.SetRange32(0, 5 * nMax);
    }
    CHttpFileTransfer::SetProgressRange(nMax);
}

void CUploadDlg::SetProgressPos(int nPos) {
    {
        CProgressLock lock(*this);
        // Called from the worker; the position goes to the dialog's thread through m_totalBarPos
        // and is applied by WM_TOTAL_BAR_POS.
        m_totalBarPos.Hand(m_hWnd, nPos);
    }
    CHttpFileTransfer::SetProgressPos(nPos);
}

void CUploadDlg::SetWaitPos(int nStep) {
    CProgressLock lock(*this);
    m_ctlTotalProgress.SetPos(g_nUploadSizeKB + nStep);
}

bool CUploadDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_WAIT_PROGRESS:
            SetWaitPos(int(wParam));
            *pResult = 0;
            return true;
        case WM_TOTAL_BAR_POS:
            m_ctlTotalProgress.SetPos(m_totalBarPos.Take());
            *pResult = 0;
            return true;
        case WM_WAIT_DONE:
            // Moves the bar to its end even when the wait thread was stopped early.
            SetWaitPos(g_nUploadWaitSteps);
            m_bWaitDone = TRUE;
            *pResult = 0;
            return true;
        case WM_CLOSE:
            // The wait thread is stopped unless both the transfer and the wait have finished.
            if (!(m_bDone && m_bWaitDone)) g_bUploadWaitStop = 1;
            break;  // the base acts like Cancel before the end, closes normally after it
        case WM_DESTROY:
            m_fileSend.Close();
            // The exchange leaves the pointer empty, so only one of this and EndWaitPhase joins
            // the thread.
            if (CWinThread* thread = m_pWaitThread.exchange(nullptr)) WaitForThread(thread);
            break;  // the base joins the worker next
        default: break;
    }
    return CHttpFileTransfer::OnWndMsg(message, wParam, lParam, pResult);
}

void CUploadDlg::OnCancel() {
    g_bUploadWaitStop = 1;
    CHttpFileTransfer::OnCancel();
}

void CUploadDlg::EndWaitPhase() {
    g_bUploadWaitStop = 1;
    if (CWinThread* thread = m_pWaitThread.exchange(nullptr)) WaitForThread(thread);
}

void CUploadDlg::Fail(UINT nID) {
    EndWaitPhase();
    CHttpFileTransfer::Fail(nID);
}

void CUploadDlg::ShowError(const CString& strText) { MessageBoxA(m_hWnd, strText, "에러", MB_OK | MB_ICONERROR); }

void CUploadDlg::ShowErrorWithCode(const char* pszFormat, DWORD dwCode) {
    CString text;
    text.Format(pszFormat, static_cast<long>(dwCode));
    ShowError(text);
}

void CUploadDlg::ShowErrorById(UINT nID) {
    // The text is kept in m_strError as well as shown.
    m_strError = LoadResString(nID);
    ShowError(m_strError);
}

void CUploadDlg::ShowErrorByIdCode(UINT nID, DWORD dwCode) {
    // A zero code is replaced by the calling thread's last error.
    if (dwCode == 0) dwCode = GetLastError();
    CString code;
    code.Format("%ld", static_cast<long>(dwCode));
    AfxFormatString1(m_strError, nID, code);
    ShowError(m_strError);
}
