// Common base of the two modal transfer dialogs: runs the transfer on a worker thread, lets the
// user cancel, turns the worker's end into IDOK or IDCANCEL (showing the stored error text when
// the transfer failed), and owns the status line, the animation and the WinINet handles.
//
// Threads: the dialog thread runs the modal loop and every handler and is the only one that
// closes the WinINet handles; the worker runs Run() in COM's multithreaded apartment and talks
// back with window messages only, ending with a posted WM_TRANSFER_DONE.
#pragma once

#include <windows.h>
#include <wininet.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>

#include "FileBroker.h"
#include "framework/CString.h"
#include "framework/Dialog.h"
#include "framework/LatestValueMessage.h"
#include "framework/Owners.h"
#include "framework/Thread.h"
#include "framework/Wnd.h"
#include "transfer/TransferMessages.h"
#include "transfer/TransferTrace.h"

class CHttpFileTransfer : public CDialog {
public:
    CHttpFileTransfer(UINT nIDTemplate, CWnd* pParent);
    ~CHttpFileTransfer() override;

    // Filled by the entry point before DoModal.
    CString m_strURL;
    CString m_strParam;  // held for the caller; the transfer does not read it

protected:
    // Control objects of the derived dialog, bound by its constructor.
    CAnimateCtrl* m_pAnimate = nullptr;
    CProgressCtrl* m_pProgress = nullptr;
    CStatic* m_pRateText = nullptr;
    CStatic* m_pTimeLeftText = nullptr;
    CStatic* m_pStatusText = nullptr;

public:
    // The module's file broker, on the dialog thread; not owned.
    IUnknown* m_pBrokerUnk = nullptr;

protected:
    CString m_strObject;
    CString m_strServer;
    INTERNET_PORT m_nPort = INTERNET_DEFAULT_HTTP_PORT;
    // Closed by the dialog thread while the worker may be using them: see CInternetHandle.
    CInternetHandle m_hSession;
    CInternetHandle m_hConnect;
    CInternetHandle m_hRequest;
    // Written by one thread and polled by the other.
    std::atomic<BOOL> m_bAbort{FALSE};
    CString m_strError;
    CWinThread* m_pWorker = nullptr;
    std::atomic<BOOL> m_bDone{FALSE};
    CComRef<IStream> m_pBrokerStream;
    CVariantValue m_hFileVar;
    CComRef<IFileBroker> m_pBroker;  // the broker as usable on the worker; one reference, the worker's
    CCriticalSectionOwner m_csProgress;
    // The newest caption percentage and bar position on their way to the dialog's thread.
    CLatestValueMessage m_captionPercent{WM_PERCENT_CAPTION};
    CLatestValueMessage m_barPos{WM_BAR_POS};
    // The diagnostic trace (off unless the host's environment names a file).
    CTransferTrace m_trace;

    // HTTP request engine (see HttpRequest.cpp).
    virtual CString GetHeader(LPCSTR pszName);
    // Progress display (see Progress.cpp). The bar counts kilobytes during a transfer.
    virtual int GetProgressMax();
    virtual BOOL OpenPostRequest();
    virtual CString QueryInfo(DWORD dwInfoLevel);
    virtual CString QueryCustomHeader(LPCSTR pszName);
    virtual BOOL SendRequest();
    virtual BOOL OpenRequest();

    // The worker's body; empty here.
    virtual void Run() {}
    virtual void ResetState();
    // Joins pThread without time limit, deletes it and clears the pointer. The join goes on
    // dispatching messages sent to this thread, so the thread joined may still send to it.
    virtual void WaitForThread(CWinThread*& pThread);

    virtual BOOL OpenConnection();
    virtual BOOL ParseUrl();
    virtual void UpdateProgress(DWORD dwStartTick, DWORD* pdwLastTick, DWORD dwDone, DWORD* pdwLastDone,
                                int* pnLastPercent, BOOL bTotalKnown, DWORD dwTotal);
    virtual void ShowRate(double dRate);
    virtual void ShowTimeLeft(DWORD dwSeconds, DWORD dwDone, DWORD dwTotal);
    virtual void SetProgressRange(int nMax);
    virtual void SetProgressRangeBytes(DWORD dwBytes);
    virtual void SetProgressPos(int nPos);
    virtual void SetProgressPosBytes(DWORD dwBytes);
    virtual void SetPercent(int nPercent);
    // WM_PERCENT_CAPTION and WM_BAR_POS, on the dialog's thread.
    void OnPercentCaption();
    void OnBarPos();

    virtual void SetStatusText(const CString& strText);
    virtual void SetStatusTextId(UINT nID);
    virtual void SetStatusTextFormat(UINT nID, const CString& strArg);
    virtual void PlayAnimation();
    virtual BOOL OnConnected() { return TRUE; }
    // Store string nID (with "%1" = dwError, or the thread's last error when 0) and report the
    // failure to the dialog. Callable from any thread.
    virtual void FailWithCode(UINT nID, DWORD dwError);
    virtual void Fail(UINT nID);
    virtual void CloseHandles();
    // Drops the process's idle WinINet connections once a transfer has ended (see HttpRequest.cpp).
    static void ForgetIdleConnections();

    // File broker operations, on the worker thread (see BrokerAccess.cpp). Without a broker,
    // or when the broker declines (S_FALSE) or fails (a COM error, e.g. its process died),
    // they return FALSE.
    BOOL BrokerOpenFile(CString strPath);
    BOOL BrokerCloseFile();
    BOOL BrokerRemoveFile(CString strPath);
    void BrokerDiscardFile(CString strPath);
    BOOL BrokerWrite(const char* pData, DWORD dwLength);
    BOOL BrokerSaveAsDialog(CString strFirst, CString strSecond, CString* pstrFirstOut, CString* pstrSecondOut);
    BOOL BrokerCreateDirectories(CString strPath);

    // First step of every Run: takes the broker out of m_pBrokerStream into m_pBroker.
    void TakeBroker();
    // Closes a file the broker still holds open for this transfer (the file stays), then
    // releases the broker.
    void ReleaseBroker();
    void OnStatusCallback(HINTERNET hInternet, DWORD dwStatus, LPVOID pInfo, DWORD dwInfoLength);
    void PostTransferDone(WPARAM wParam);
    // Stores the text of the first failure and posts WM_TRANSFER_DONE(1).
    void StoreErrorAndReport(const CString& strText);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void OnTransferDone(WPARAM wParam, LPARAM lParam);
    void OnClose();
    void OnDestroy();

private:
    static UINT TransferThreadProc(LPVOID pParam);
    static void CALLBACK StatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwStatus, LPVOID pInfo,
                                        DWORD dwInfoLength);
    void RequestCancel();

public:
    // Calls made to the broker by this transfer (each one a cross-process round trip).
    unsigned BrokerCalls() const { return m_nBrokerCalls; }
    // The broker's process was found gone during this transfer: the module's broker is dead.
    bool BrokerGone() const { return m_bBrokerGone; }

private:
    // m_pBroker for one call, counted.
    IFileBroker* BrokerForCall() {
        ++m_nBrokerCalls;
        return m_pBroker;
    }
    std::atomic<unsigned> m_nBrokerCalls{0};
    std::atomic<bool> m_bBrokerGone{false};

protected:
    // Holds m_csProgress for the scope. On the dialog's own thread it serves sent messages while
    // it waits: the worker holds the section while it sends to the bar, which this thread owns.
    class CProgressLock {
    public:
        explicit CProgressLock(CHttpFileTransfer& dlg) : m_cs(dlg.m_csProgress) {
            if (GetWindowThreadProcessId(dlg.m_hWnd, nullptr) == GetCurrentThreadId())
                m_cs.EnterServingSentMessages();
            else
                m_cs.Enter();
        }
        ~CProgressLock() { m_cs.Leave(); }
        CProgressLock(const CProgressLock&) = delete;
        CProgressLock& operator=(const CProgressLock&) = delete;

    private:
        CCriticalSectionOwner& m_cs;
    };

private:
    // A broker call's answer: TRUE when done; notes a broker whose process is gone.
    bool BrokerDone(HRESULT hr);
    // Set while the broker holds a file open for this transfer (worker only).
    bool m_bBrokerFileOpen = false;
    // The first failure's text is the one shown; later failures do not rewrite it.
    std::atomic<bool> m_bErrorStored{false};
};
