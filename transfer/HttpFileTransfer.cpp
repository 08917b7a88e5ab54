#include "transfer/HttpFileTransfer.h"

#include "framework/Resources.h"
#include "resources/resource.h"

CHttpFileTransfer::CHttpFileTransfer(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {
    VariantInit(&m_hFileVar);
    ResetState();
}

CHttpFileTransfer::~CHttpFileTransfer() {
    // Normally done by OnDestroy; a dialog that never ran still owns nothing else.
    if (m_pBrokerStream) {
        m_pBrokerStream->Release();
        m_pBrokerStream = nullptr;
    }
}

void CHttpFileTransfer::ResetState() {
    m_hSession = m_hConnect = m_hRequest = nullptr;
    m_bAbort = FALSE;
    m_bDone = FALSE;
    m_strObject.Empty();
    m_strServer.Empty();
    m_strError.Empty();
    m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    m_pBrokerUnk = nullptr;
    m_pBroker = nullptr;
}

BOOL CHttpFileTransfer::OnInitDialog() {
    CDialog::OnInitDialog();
    InitializeCriticalSection(&m_csProgress);
    m_bProgressLockReady = true;

    // Without a broker the stream stays null and the worker ends up with none.
    m_pBrokerStream = nullptr;
    if (m_pBrokerUnk) CoMarshalInterThreadInterfaceInStream(IID_IFileBroker, m_pBrokerUnk, &m_pBrokerStream);

    VariantInit(&m_hFileVar);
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
    IStream* stream = m_pBrokerStream;
    m_pBrokerStream = nullptr;
    if (stream) CoGetInterfaceAndReleaseStream(stream, IID_IFileBroker, reinterpret_cast<void**>(&m_pBroker));
}

void CHttpFileTransfer::ReleaseBroker() {
    if (m_pBroker) {
        m_pBroker->Release();
        m_pBroker = nullptr;
    }
}

void CHttpFileTransfer::WaitForThread(CWinThread*& pThread) {
    WaitForSingleObject(pThread->m_hThread, INFINITE);
    delete pThread;
    pThread = nullptr;
}

void CHttpFileTransfer::PostTransferDone(WPARAM wParam) { PostMessage(WM_TRANSFER_DONE, wParam, 0); }

void CHttpFileTransfer::FailWithCode(UINT nID, DWORD dwError) {
    if (dwError == 0) dwError = GetLastError();
    CString code;
    code.Format("%d", static_cast<int>(dwError));
    AfxFormatString1(m_strError, nID, code);
    PostTransferDone(1);
}

void CHttpFileTransfer::Fail(UINT nID) {
    m_strError = LoadResString(nID);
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
        case WM_CLOSE:
            if (m_bDone) break;  // after the end the close box closes normally
            OnClose();
            *pResult = 0;
            return true;
        case WM_DESTROY:
            OnDestroy();
            break;  // and the default processing
        default:
            break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

void CHttpFileTransfer::OnTransferDone(WPARAM wParam, LPARAM) {
    m_bDone = TRUE;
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
    if (m_bProgressLockReady) {
        DeleteCriticalSection(&m_csProgress);
        m_bProgressLockReady = false;
    }
    CloseHandles();
    VariantClear(&m_hFileVar);
    // A worker that never ran leaves the marshalled broker behind.
    if (m_pBrokerStream) {
        CoReleaseMarshalData(m_pBrokerStream);
        m_pBrokerStream->Release();
        m_pBrokerStream = nullptr;
    }
}
