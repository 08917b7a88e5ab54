// The modal dialog under which one download runs: the transfer base plus the controls of dialog
// 201, the caller's request and the chosen location, and a second thread that fills the bar
// while the server is still building the file (the waiting phase).
//
// Threads: the dialog thread (modal loop, handlers), the worker (Run: location, request, body)
// and the wait-progress thread, which only sends WM_WAIT_PROGRESS and posts WM_WAIT_DONE.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "download/WriteGatherer.h"
#include "transfer/HttpFileTransfer.h"

// Process-wide state of the waiting phase, shared by every download dialog of the process; each
// construction clears the two flags.
extern std::atomic<int> g_bStopWait;
extern std::atomic<int> g_bRequestSent;
extern std::atomic<int> g_nWaitSecs;

class CHttpFileDownloadDlg : public CHttpFileTransfer {
public:
    explicit CHttpFileDownloadDlg(CWnd* pParent = nullptr);
    ~CHttpFileDownloadDlg() override;

    // Filled by the entry point before DoModal; the location members are read back after IDOK.
    CString m_strFileName;
    CString m_strSaveDir;
    CString m_strSavePath;
    CString m_strExcelPath;
    BOOL m_bExcel = FALSE;
    int m_nSaveMode = 0;
    int m_nWaitSecs = -1;
    CString m_strInitDir;
    CString m_strLastDir;
    CString m_strLineEnd;

protected:
    CAnimateCtrl m_ctlAnimate;
    CStatic m_ctlRateText;
    CStatic m_ctlTimeLeftText;
    CStatic m_ctlSourceText;
    CProgressCtrl m_ctlProgress;
    CStatic m_ctlStatusText;
    std::atomic<BOOL> m_bWaitDone{FALSE};
    // Stored by the dialog thread after the worker has started; taken by whichever thread joins
    // the waiting phase first.
    std::atomic<CWinThread*> m_pWaitThread{nullptr};

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void Run() override;
    void WaitForThread(CWinThread*& pThread) override;
    void FailWithCode(UINT nID, DWORD dwError) override;
    void Fail(UINT nID) override;

    // Writes one record's plaintext with the line-end option; on failure it has shown the write
    // failure and reported it.
    virtual BOOL WriteLines(const char* pData, int nLength);
    // TRUE when the service's result code reports success; shows the rejection, if any.
    virtual BOOL CheckErrorCode(const char* pszValue);
    // Chooses and creates the output file; FALSE when there is nothing to download.
    virtual BOOL ChooseSaveLocation();

    void OnWaitProgress(WPARAM wParam, LPARAM lParam);
    void OnWaitDone();

    // Stops the waiting phase and joins its thread if it still exists.
    void EndWaitingPhase();
    // Writes a record's plaintext through the gatherer; false when a piece could not be written.
    bool WriteGathered(const char* pData, size_t nLength);
    // Shows the write failure box ("파일 에러") and reports string 216 with the last error.
    void ShowWriteFailureAndReport();
    // Closes and deletes the output file, if this run created it.
    void DiscardOutput();

private:
    static UINT WaitProgressProc(LPVOID pParam);
    bool AbortCheck();
    void RunDownload();
    void ReadBody();

    // Set once the broker has created the output file of this run: only that file is ever
    // discarded, never one that was already there under the same name.
    bool m_bOutputCreated = false;
    std::unique_ptr<CWriteGatherer> m_pGatherer;
    std::string m_lineBuffer;
};
