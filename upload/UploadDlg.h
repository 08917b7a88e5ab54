// The modal dialog of an upload: the transfer base plus dialog 3002 with its two bars. The
// worker sends the file as the body of one POST, block by block encrypted, then ends the request
// while the server checks the file; a wait-progress thread moves the overall bar meanwhile.
#pragma once

#include <atomic>

#include "transfer/HttpFileTransfer.h"

// Upload state shared with the wait-progress thread.
extern std::atomic<int> g_bUploadWaitStart;
extern std::atomic<int> g_bUploadWaitStop;
extern std::atomic<int> g_nUploadSizeKB;
extern std::atomic<int> g_nUploadWaitSteps;

class CUploadDlg : public CHttpFileTransfer {
public:
    explicit CUploadDlg(CWnd* pParent = nullptr);
    ~CUploadDlg() override;

    CString m_strSrcPath;   // the file handed in; its name is shown
    CString m_strSendPath;  // the file sent: the selected one, the check extract or the archive
    CString m_strResult;    // the server's result text
    CString m_strHeaders;   // the request description, sent as extra headers

protected:
    CProgressCtrl m_ctlTotalProgress;
    CLatestValueMessage m_totalBarPos{WM_TOTAL_BAR_POS};  // on its way to the dialog's thread
    CStatic m_ctlFileName;
    CAnimateCtrl m_ctlAnimate;
    CStatic m_ctlRate;
    CStatic m_ctlTimeLeft;
    CProgressCtrl m_ctlFileProgress;
    CStatic m_ctlStatus;
    std::atomic<CWinThread*> m_pWaitThread{nullptr};
    CKernelHandle m_fileSend;
    std::atomic<BOOL> m_bWaitDone{FALSE};

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCancel() override;
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void Run() override;
    void SetProgressRange(int nMax) override;
    void SetProgressPos(int nPos) override;
    void Fail(UINT nID) override;

    virtual void SetWaitPos(int nStep);
    virtual BOOL EndUploadRequest(HINTERNET hRequest);
    virtual CString ReadResponseBody(HINTERNET hRequest);
    virtual void ShowErrorById(UINT nID);
    virtual void ShowErrorByIdCode(UINT nID, DWORD dwCode);
    virtual BOOL SendUploadBody(HINTERNET hRequest, DWORD dwSize);

    // Stops the wait phase and joins its thread if it still exists.
    void EndWaitPhase();
    void ShowError(const CString& strText);
    void ShowErrorWithCode(const char* pszFormat, DWORD dwCode);

private:
    static UINT UploadWaitProc(LPVOID pParam);
    void RunUpload();
    // Writes one gathered piece of ciphertext: at most 20 calls, each after a cancel check.
    enum class PieceResult { Written, Cancelled, TooSlow, Failed };
    PieceResult WritePiece(HINTERNET hRequest, const char* pData, DWORD dwLength);

    // The worker starts only once OnInitDialog has parsed the URL and started the wait thread.
    CKernelHandle m_evReady{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool m_bUrlParsed = false;
    unsigned m_nPiecesWritten = 0;
};
