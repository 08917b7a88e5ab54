// The broker's Save As dialog, shown by the server process, owned by a window of the client and
// answered by the test watcher: a name typed and confirmed, and a cancel.
#include "tests/broker/BrokerClient.h"
#include "tests/support/BoxWatcher.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <dlgs.h>

#include <mutex>
#include <vector>

namespace {

// The file name field of the explorer-style dialog (the combo box's edit where there is one).
HWND FileNameField(HWND hwndDialog) {
    if (HWND hwndCombo = GetDlgItem(hwndDialog, cmb13)) {
        if (HWND hwndEdit = FindWindowExW(hwndCombo, nullptr, L"Edit", nullptr)) return hwndEdit;
        return hwndCombo;
    }
    return GetDlgItem(hwndDialog, edt1);
}

std::wstring TextOfWindow(HWND hwnd) {
    wchar_t szText[MAX_PATH] = {};
    SendMessageW(hwnd, WM_GETTEXT, MAX_PATH, reinterpret_cast<LPARAM>(szText));
    return szText;
}

std::string Ansi(const std::wstring& strText) {
    const int n = WideCharToMultiByte(CP_ACP, 0, strText.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, strText.c_str(), -1, &s[0], n, nullptr, nullptr);
    return s;  // with its NUL, as the broker returns it
}

class BrokerSaveDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(S_OK, m_com.Result());
        m_hwndOwner = CreateWindowExW(0, L"STATIC", L"broker owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, m_hwndOwner);
    }
    void TearDown() override { DestroyWindow(m_hwndOwner); }

    // FileSaveDialog from a worker thread in the MTA, while this thread (the owner's) pumps.
    HRESULT RunDialog(const std::wstring& strName, const std::wstring& strExt, VARIANT* pPath, VARIANT* pName) {
        HRESULT hr = E_FAIL;
        RunPumping([&] {
            CComScope com(COINIT_MULTITHREADED);
            ComPtr<IFileBroker> pBroker;
            hr = CreateBroker(&pBroker);
            if (hr == S_OK)
                hr = pBroker->FileSaveDialog(LONG(LONG_PTR(m_hwndOwner)), CBstr(strName), CBstr(strExt), pPath, pName);
        });
        return hr;
    }

    // The broker's dialog: a dialog of another process owned by our window.
    BoxWatcher::Match BrokerDialog() const {
        const HWND hwndOwner = m_hwndOwner;
        return [hwndOwner](const WatchedWindow& w) {
            return w.className == L"#32770" && w.processId != GetCurrentProcessId() && w.owner == hwndOwner;
        };
    }

    CComScope m_com{COINIT_APARTMENTTHREADED};
    HWND m_hwndOwner = nullptr;
    CScratchDir m_dir;
};

TEST_F(BrokerSaveDialogTest, ReturnsTheTypedPathAndNameWithTheOfferedExtension) {
    BoxWatcher watcher;
    std::wstring strOffered;
    const std::wstring strTyped = m_dir.Path(L"보고서");
    watcher.OnWindow(
        BrokerDialog(),
        [&](HWND hwndDialog) {
            HWND hwndField = FileNameField(hwndDialog);
            strOffered = TextOfWindow(hwndField);
            SendMessageW(hwndField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(strTyped.c_str()));
            ClickButton(hwndDialog, IDOK);
        },
        true);

    CVariant varPath, varName;
    EXPECT_EQ(S_OK, RunDialog(L"견적서", L"xls", &varPath, &varName));
    ASSERT_TRUE(watcher.WaitForWindows(1, 0)) << watcher.Describe();
    EXPECT_TRUE(strOffered == L"견적서") << "offered: " << ToUtf8(strOffered);
    EXPECT_EQ(Ansi(strTyped + L".xls"), BytesOf(varPath));
    EXPECT_EQ(Ansi(L"보고서.xls"), BytesOf(varName));
    EXPECT_FALSE(PathExists(strTyped + L".xls")) << "the dialog only chooses; nothing is created";
}

TEST_F(BrokerSaveDialogTest, CancelAnswersSFalseAndLeavesTheOutputsEmpty) {
    BoxWatcher watcher;
    watcher.OnWindow(
        BrokerDialog(), [](HWND hwndDialog) { ClickButton(hwndDialog, IDCANCEL); }, true);

    CVariant varPath, varName;
    EXPECT_EQ(S_FALSE, RunDialog(L"report.txt", L"", &varPath, &varName));
    ASSERT_TRUE(watcher.WaitForWindows(1, 0)) << watcher.Describe();
    EXPECT_EQ(VT_EMPTY, V_VT(&varPath));
    EXPECT_EQ(VT_EMPTY, V_VT(&varName));
}

// The broker shows every Save As dialog on one thread of its own: an apartment that shows the
// dialog keeps an RPC endpoint open for the rest of the process, and Wine's RPC server stops
// answering for good once there are more than 64, so a new thread per dialog hung the broker
// after 62 dialogs.
TEST_F(BrokerSaveDialogTest, EveryDialogComesFromTheSameBrokerThread) {
    BoxWatcher watcher;
    std::mutex mutex;
    std::vector<DWORD> threads;
    watcher.OnWindow(
        BrokerDialog(),
        [&](HWND hwndDialog) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                threads.push_back(GetWindowThreadProcessId(hwndDialog, nullptr));
            }
            ClickButton(hwndDialog, IDCANCEL);
        },
        true);

    for (int i = 0; i < 2; ++i) {
        CVariant varPath, varName;
        EXPECT_EQ(S_FALSE, RunDialog(L"report.txt", L"", &varPath, &varName));
    }
    ASSERT_TRUE(watcher.WaitForWindows(2, 0)) << watcher.Describe();
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(2u, threads.size());
    EXPECT_EQ(threads[0], threads[1]);
}

}  // namespace
