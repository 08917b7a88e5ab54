#include "download/HttpFileDownloadDlg.h"

#include "resources/resource.h"
#include "transfer/ProgressStep.h"

std::atomic<int> g_bStopWait{0};
std::atomic<int> g_bRequestSent{0};
std::atomic<int> g_nWaitSecs{180};

namespace {

constexpr int kDefaultWaitSecs = 180;
constexpr DWORD kRequestPollMs = 5;
constexpr DWORD kWaitStepMs = 499;

// Wakes the waiting thread as soon as the phase must stop, instead of after its current step.
HANDLE StopWaitEvent() {
    static CKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event;
}

void RaiseStopWait() {
    g_bStopWait = 1;
    SetEvent(StopWaitEvent());
}

// Sleeps for ms, or less when the waiting phase is stopped meanwhile.
void PauseUnlessStopped(DWORD ms) { WaitForSingleObject(StopWaitEvent(), ms); }

}  // namespace

CHttpFileDownloadDlg::CHttpFileDownloadDlg(CWnd* pParent) : CHttpFileTransfer(IDD_DOWNLOAD, pParent) {
    g_bStopWait = 0;
    g_bRequestSent = 0;
    ResetEvent(StopWaitEvent());
    m_pAnimate = &m_ctlAnimate;
    m_pProgress = &m_ctlProgress;
    m_pRateText = &m_ctlRateText;
    m_pTimeLeftText = &m_ctlTimeLeftText;
    m_pStatusText = &m_ctlStatusText;
}

CHttpFileDownloadDlg::~CHttpFileDownloadDlg() = default;

void CHttpFileDownloadDlg::DoDataExchange(CDataExchange* pDX) {
    CHttpFileTransfer::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ANIMATE, m_ctlAnimate);
    DDX_Control(pDX, IDC_RATE_TEXT, m_ctlRateText);
    DDX_Control(pDX, IDC_TIME_LEFT_TEXT, m_ctlTimeLeftText);
    DDX_Control(pDX, IDC_SOURCE_TEXT, m_ctlSourceText);
    DDX_Control(pDX, IDC_PROGRESS, m_ctlProgress);
    DDX_Control(pDX, IDC_STATUS_TEXT, m_ctlStatusText);
}

BOOL CHttpFileDownloadDlg::OnInitDialog() {
    if (!CHttpFileTransfer::OnInitDialog()) return FALSE;
    g_nWaitSecs = m_nWaitSecs == -1 ? kDefaultWaitSecs : m_nWaitSecs;
    // Without this thread the download still runs, only without the waiting bar.
    if (CWinThread* thread = AfxBeginThread(WaitProgressProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED)) {
        thread->m_bAutoDelete = FALSE;
        m_pWaitThread = thread;
        thread->ResumeThread();
    }
    return TRUE;
}

UINT CHttpFileDownloadDlg::WaitProgressProc(LPVOID pParam) {
    CHttpFileDownloadDlg* self = static_cast<CHttpFileDownloadDlg*>(pParam);
    while (!g_bRequestSent && !g_bStopWait) PauseUnlessStopped(kRequestPollMs);
    // Two steps a second: the bar fills in about the expected build time, then stays full.
    const int steps = WaitingBarSteps(g_nWaitSecs);
    ::SendMessageA(self->m_hWnd, WM_WAIT_PROGRESS, WPARAM(steps), 0);
    for (int i = 0; i <= steps && g_bStopWait != 1; ++i) {
        ::SendMessageA(self->m_hWnd, WM_WAIT_PROGRESS, WPARAM(i), 1);
        PauseUnlessStopped(kWaitStepMs);
    }
    ::PostMessageA(self->m_hWnd, WM_WAIT_DONE, 0, 0);
    return 0;
}

void CHttpFileDownloadDlg::OnWaitProgress(WPARAM wParam, LPARAM lParam) {
    if (lParam == 0)
        SetProgressRange(int(wParam));
    else if (lParam == 1)
        SetProgressPos(int(wParam));
}

void CHttpFileDownloadDlg::OnWaitDone() { m_bWaitDone = TRUE; }

bool CHttpFileDownloadDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_WAIT_PROGRESS:
            OnWaitProgress(wParam, lParam);
            *pResult = 0;
            return true;
        case WM_WAIT_DONE:
            OnWaitDone();
            *pResult = 0;
            return true;
        case WM_CLOSE:
            if (!(m_bDone && m_bWaitDone)) RaiseStopWait();
            break;  // the base acts like Cancel before the end, closes normally after it
        case WM_DESTROY:
            if (CWinThread* thread = m_pWaitThread.exchange(nullptr)) WaitForThread(thread);
            break;  // the base joins the worker next
        default: break;
    }
    return CHttpFileTransfer::OnWndMsg(message, wParam, lParam, pResult);
}

void CHttpFileDownloadDlg::OnCancel() {
    RaiseStopWait();
    CHttpFileTransfer::OnCancel();
}

void CHttpFileDownloadDlg::WaitForThread(CWinThread*& pThread) {
    // Stopping any thread of the download stops the waiting phase too.
    RaiseStopWait();
    CHttpFileTransfer::WaitForThread(pThread);
}

void CHttpFileDownloadDlg::EndWaitingPhase() {
    RaiseStopWait();
    if (CWinThread* thread = m_pWaitThread.exchange(nullptr)) WaitForThread(thread);
}

void CHttpFileDownloadDlg::DiscardOutput() {
    if (m_pGatherer) m_pGatherer->Drop();
    if (!m_bOutputCreated) return;
    m_bOutputCreated = false;
    BrokerDiscardFile(m_strSavePath);
}

void CHttpFileDownloadDlg::FailWithCode(UINT nID, DWORD dwError) {
    // The error code first: the broker calls below change the thread's last error.
    if (dwError == 0) dwError = GetLastError();
    DiscardOutput();
    EndWaitingPhase();
    CHttpFileTransfer::FailWithCode(nID, dwError);
}

void CHttpFileDownloadDlg::Fail(UINT nID) {
    DiscardOutput();
    EndWaitingPhase();
    CHttpFileTransfer::Fail(nID);
}
