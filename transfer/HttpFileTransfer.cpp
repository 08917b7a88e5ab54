#include "transfer/HttpFileTransfer.h"

#include "framework/Resources.h"
#include "resources/resource.h"
#include "transfer/TraceText.h"

CHttpFileTransfer::CHttpFileTransfer(UINT nIDTemplate, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_trace(nIDTemplate == IDD_DOWNLOAD ? "download" : "upload") {
    ResetState();
}

CHttpFileTransfer::~CHttpFileTransfer() = default;

void CHttpFileTransfer::ResetState() {
    m_hRequest.Close();
    m_hConnect.Close();
    m_hSession.Close();
    m_bAbort = FALSE;
    m_bDone = FALSE;
    m_strObject.Empty();
    m_strServer.Empty();
    m_strError.Empty();
    m_bErrorStored = false;
    m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    m_pBrokerUnk = nullptr;
    m_pBroker.Release();
}

BOOL CHttpFileTransfer::OnInitDialog() {
    CDialog::OnInitDialog();
    m_trace.Line("begin url=%s", UrlWithoutQuery(m_strURL.str()).c_str());

    // Without a broker the stream stays null and the worker ends up with none.
    m_pBrokerStream.Release();
    if (m_pBrokerUnk)
        BrokerDone(CoMarshalInterThreadInterfaceInStream(IID_IFileBroker, m_pBrokerUnk, &m_pBrokerStream));

    m_hFileVar.Clear();
    m_hFileVar.vt = VT_I4;
    m_hFileVar.lVal = 0;

    m_pWorker = AfxBeginThread(TransferThreadProc, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_pWorker) {
        MessageBoxA(m_hWnd, "파일 다운로드에 실패하였습니다.", "다운로드 에러", MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_pWorker->m_bAutoDelete = FALSE;
    m_pWorker->ResumeThread();
    return TRUE;
}

UINT CHttpFileTransfer::TransferThreadProc(LPVOID pParam) {
    CHttpFileTransfer* self = static_cast<CHttpFileTransfer*>(pParam);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    self->Run();
    self->ReleaseBroker();
    CoUninitialize();
    return 0;
}

void CHttpFileTransfer::TakeBroker() {
    // The stream's reference goes to CoGetInterfaceAndReleaseStream, which releases it.
    if (IStream* stream = m_pBrokerStream.Detach())
        BrokerDone(CoGetInterfaceAndReleaseStream(stream, IID_IFileBroker, m_pBroker.OutVoid()));
}

void CHttpFileTransfer::ReleaseBroker() {
    // A run that ended with the file still open (an abort before the read loop, a failure that
    // only closed the dialog) would leave the broker holding it with read sharing only, and the
    // next download to the same path would fail. The file itself stays.
    if (m_bBrokerFileOpen) BrokerCloseFile();
    m_pBroker.Release();
}

void CHttpFileTransfer::WaitForThread(CWinThread*& pThread) {
    JoinDispatchingSentMessages(pThread->m_hThread);
    delete pThread;
    pThread = nullptr;
}

void CHttpFileTransfer::PostTransferDone(WPARAM wParam) { PostMessage(WM_TRANSFER_DONE, wParam, 0); }

void CHttpFileTransfer::FailWithCode(UINT nID, DWORD dwError) {
    if (dwError == 0) dwError = GetLastError();
    CString code;
    code.Format("%d", static_cast<int>(dwError));
    CString text;
    AfxFormatString1(text, nID, code);
    StoreErrorAndReport(text);
}

void CHttpFileTransfer::Fail(UINT nID) { StoreErrorAndReport(LoadResString(nID)); }

void CHttpFileTransfer::StoreErrorAndReport(const CString& strText) {
    // Only the first failure is stored: the dialog thread may already be showing it in a box,
    // and a later end message is ignored anyway.
    if (!m_bErrorStored.exchange(true)) m_strError = strText;
    m_trace.Line("failure \"%s\"", strText.GetString());
    PostTransferDone(1);
}

void CHttpFileTransfer::SetStatusText(const CString& strText) {
    if (m_pStatusText) m_pStatusText->SetWindowText(strText);
}

void CHttpFileTransfer::SetStatusTextId(UINT nID) { SetStatusText(LoadResString(nID)); }

void CHttpFileTransfer::SetStatusTextFormat(UINT nID, const CString& strArg) {
    CString text;
    AfxFormatString1(text, nID, strArg);
    SetStatusText(text);
}

void CHttpFileTransfer::PlayAnimation() {
    if (m_pAnimate) m_pAnimate->Play(0, 0xFFFF, UINT(-1));
}

bool CHttpFileTransfer::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_TRANSFER_DONE:
            OnTransferDone(wParam, lParam);
            *pResult = 0;
            return true;
        case WM_PERCENT_CAPTION:
            OnPercentCaption();
            *pResult = 0;
            return true;
        case WM_BAR_POS:
            OnBarPos();
            *pResult = 0;
            return true;
        case WM_CLOSE:
            if (m_bDone) break;  // after the end the close box closes normally
            OnClose();
            *pResult = 0;
            return true;
        case WM_DESTROY: OnDestroy(); break;  // and the default processing
        default: break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CHttpFileTransfer::OnTransferDone(WPARAM wParam, LPARAM) {
    // The first end message handled ends the dialog. A later one can arrive while the error box
    // of the first runs its own message loop; it must neither show a second box nor end again.
    if (m_bDone) return;
    m_bDone = TRUE;
    const bool box = !m_bAbort && wParam != 0;
    m_trace.Line("end %s%s broker_calls=%u%s%s%s",
                 m_bAbort      ? "cancelled"
                 : wParam == 0 ? "ok"
                               : "failed",
                 m_bAbort && wParam != 0 ? " (failure after cancel)" : "", BrokerCalls(), box ? " box=\"" : "",
                 box ? m_strError.GetString() : "", box ? "\"" : "");
    if (m_pAnimate) m_pAnimate->Stop();
    if (m_bAbort) {
        EndDialog(IDCANCEL);
    } else if (wParam == 0) {
        EndDialog(IDOK);
    } else {
        MessageBoxA(m_hWnd, m_strError, "에러", MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
    }
}

void CHttpFileTransfer::RequestCancel() {
    CloseHandles();
    m_bAbort = TRUE;
    if (HWND cancel = GetDlgItem(IDCANCEL)) ::EnableWindow(cancel, FALSE);
}

void CHttpFileTransfer::OnCancel() { RequestCancel(); }

void CHttpFileTransfer::OnClose() { RequestCancel(); }

void CHttpFileTransfer::OnDestroy() {
    if (m_pWorker) WaitForThread(m_pWorker);
    CloseHandles();
    // Only now has every reference to the request gone (the worker's included).
    ForgetIdleConnections();
    m_hFileVar.Clear();
    // A worker that never ran leaves the marshalled broker behind.
    if (m_pBrokerStream) {
        CoReleaseMarshalData(m_pBrokerStream);
        m_pBrokerStream.Release();
    }
}
