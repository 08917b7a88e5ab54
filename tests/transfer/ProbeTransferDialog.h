// A transfer dialog on the download template whose worker body is given by the test, with the
// base's protected operations opened up so that a test can drive them from that body.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "resources/resource.h"
#include "transfer/HttpFileTransfer.h"

class CProbeTransferDlg : public CHttpFileTransfer {
public:
    CProbeTransferDlg() : CHttpFileTransfer(IDD_DOWNLOAD, nullptr) {
        m_pAnimate = &m_ctlAnimate;
        m_pProgress = &m_ctlProgress;
        m_pRateText = &m_ctlRateText;
        m_pTimeLeftText = &m_ctlTimeLeftText;
        m_pStatusText = &m_ctlStatusText;
    }

    std::function<void(CProbeTransferDlg&)> m_body;
    // Runs on the joining thread right before a join starts.
    std::function<void()> m_onJoin;

    // Records every custom header looked up (GetHeader calls it too).
    CString QueryCustomHeader(LPCSTR pszName) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queried.push_back(pszName);
        }
        return CHttpFileTransfer::QueryCustomHeader(pszName);
    }

    // Names of the custom headers looked up, in order.
    std::vector<CString> QueriedHeaders() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queried;
    }

    std::vector<CString> StatusTexts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statusTexts;
    }

    using CHttpFileTransfer::BrokerCloseFile;
    using CHttpFileTransfer::BrokerCreateDirectories;
    using CHttpFileTransfer::BrokerDiscardFile;
    using CHttpFileTransfer::BrokerOpenFile;
    using CHttpFileTransfer::BrokerRemoveFile;
    using CHttpFileTransfer::BrokerSaveAsDialog;
    using CHttpFileTransfer::BrokerWrite;
    using CHttpFileTransfer::CloseHandles;
    using CHttpFileTransfer::Fail;
    using CHttpFileTransfer::FailWithCode;
    using CHttpFileTransfer::GetHeader;
    using CHttpFileTransfer::GetProgressMax;
    using CHttpFileTransfer::m_bAbort;
    using CHttpFileTransfer::m_hFileVar;
    using CHttpFileTransfer::m_hRequest;
    using CHttpFileTransfer::m_nPort;
    using CHttpFileTransfer::m_pBroker;
    using CHttpFileTransfer::m_strError;
    using CHttpFileTransfer::m_strObject;
    using CHttpFileTransfer::m_strServer;
    using CHttpFileTransfer::OnConnected;
    using CHttpFileTransfer::OpenConnection;
    using CHttpFileTransfer::OpenRequest;
    using CHttpFileTransfer::ParseUrl;
    using CHttpFileTransfer::PostTransferDone;
    using CHttpFileTransfer::QueryInfo;
    using CHttpFileTransfer::SendRequest;
    using CHttpFileTransfer::SetPercent;
    using CHttpFileTransfer::SetProgressPosBytes;
    using CHttpFileTransfer::SetProgressRangeBytes;
    using CHttpFileTransfer::UpdateProgress;

    // Texts and bar as the user sees them.
    CString CaptionText() const { return GetWindowText(); }
    CString RateText() const { return m_ctlRateText.GetWindowText(); }
    CString TimeLeftText() const { return m_ctlTimeLeftText.GetWindowText(); }
    int ProgressPos() const { return m_ctlProgress.GetPos(); }

    // The download's order of calls up to the response headers; false when a step failed or
    // the user cancelled (the step has then reported as the flow requires).
    bool RequestLikeTheDownload() {
        if (!ParseUrl()) return false;
        if (!OpenConnection()) return false;
        if (m_bAbort) return false;
        if (!OnConnected()) return false;
        if (!OpenRequest()) return false;
        if (m_bAbort) return false;
        return SendRequest() != FALSE;
    }

protected:
    void WaitForThread(CWinThread*& pThread) override {
        if (m_onJoin) m_onJoin();
        CHttpFileTransfer::WaitForThread(pThread);
    }
    void Run() override {
        TakeBroker();
        if (m_body) m_body(*this);
    }
    void DoDataExchange(CDataExchange* pDX) override {
        CHttpFileTransfer::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_ANIMATE, m_ctlAnimate);
        DDX_Control(pDX, IDC_RATE_TEXT, m_ctlRateText);
        DDX_Control(pDX, IDC_TIME_LEFT_TEXT, m_ctlTimeLeftText);
        DDX_Control(pDX, IDC_PROGRESS, m_ctlProgress);
        DDX_Control(pDX, IDC_STATUS_TEXT, m_ctlStatusText);
    }
    void SetStatusText(const CString& strText) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_statusTexts.push_back(strText);
        }
        CHttpFileTransfer::SetStatusText(strText);
    }

private:
    CAnimateCtrl m_ctlAnimate;
    CStatic m_ctlRateText;
    CStatic m_ctlTimeLeftText;
    CProgressCtrl m_ctlProgress;
    CStatic m_ctlStatusText;
    std::mutex m_mutex;
    std::vector<CString> m_statusTexts;
    std::vector<CString> m_queried;
};
