// A host's side of the download tests: COM on the dialog thread, the security module with the
// build's session key (the one the reference service encrypts with), one real broker, a scratch
// folder, files the service serves, and a download dialog that records how its bar moved.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ServiceClient.h"
#include "download/HttpFileDownloadDlg.h"
#include "tests/broker/BrokerClient.h"
#include "tests/front/ModuleConfig.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/TestData.h"

// The download dialog with its members opened up and its bar changes recorded.
class CTestDownloadDlg : public CHttpFileDownloadDlg {
public:
    struct BarChange {
        bool range;  // range (0 to value) or position
        int value;
        bool onUiThread;  // the waiting phase moves the bar from the dialog thread
    };

    using CHttpFileDownloadDlg::m_bAbort;
    using CHttpFileDownloadDlg::m_hFileVar;

    std::vector<BarChange> BarChanges() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }

protected:
    void SetProgressRange(int nMax) override {
        Record(true, nMax);
        CHttpFileDownloadDlg::SetProgressRange(nMax);
    }
    void SetProgressPos(int nPos) override {
        Record(false, nPos);
        CHttpFileDownloadDlg::SetProgressPos(nPos);
    }

private:
    void Record(bool range, int value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_changes.push_back({range, value, GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()});
    }
    std::mutex m_mutex;
    std::vector<BarChange> m_changes;
};

class DownloadFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts bytes in the service's file folder under a name of this test; returns the name.
    std::string ServeFile(const std::string& strBytes);
    // The URL of a record-encrypted download of the named file, with extra query keys.
    std::string RecordUrl(const std::string& strName, const std::string& strQuery = "file_length=auto") const;
    // A URL of the service with this test's own path and the given query.
    std::string Url(const std::string& strQuery) const;

    // A dialog set up for save mode 99 into the scratch folder under strFileName.
    std::unique_ptr<CTestDownloadDlg> MakeDialog(const std::string& strUrl, const char* pszFileName = "받은파일.bin");

    std::string ScratchFile(const char* pszName) const;  // ANSI path
    std::string ScratchFolder() const;                   // ANSI path with a trailing backslash

    CComApartment m_com{COINIT_MULTITHREADED};
    ComPtr<IFileBroker> m_broker;
    CScratchDir m_dir;
    std::unique_ptr<CModuleConfig> m_config;
    std::string m_strTestPath;
    int m_nServed = 0;
};

// The whole content of a file named by an ANSI path; "<missing>" when it cannot be opened.
std::string ReadAnsiPath(const std::string& strPath);
bool AnsiPathExists(const std::string& strPath);
