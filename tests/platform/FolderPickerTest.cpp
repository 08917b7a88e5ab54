#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include <shlobj.h>

#include "framework/Owners.h"
#include "platform/PlatformUtils.h"
#include "tests/platform/PlatformTestPaths.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/RunPumping.h"

namespace {

const wchar_t kTitle[] = L"저장할 폴더 선택";

// A window of the test's thread to own the picker, as the download dialog does.
class COwnerWindow {
public:
    COwnerWindow()
        : m_hwnd(CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)) {}
    ~COwnerWindow() { DestroyWindow(m_hwnd); }
    COwnerWindow(const COwnerWindow&) = delete;
    COwnerWindow& operator=(const COwnerWindow&) = delete;
    HWND Get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

BOOL CALLBACK CollectText(HWND child, LPARAM param) {
    wchar_t text[512] = {};
    GetWindowTextW(child, text, 512);
    if (text[0]) reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(text);
    return TRUE;
}

// How to answer one picker: a folder to select first (none: leave the selection), a button.
struct PickerAnswer {
    std::string select;
    int button;
};

class FolderPicker : public ::testing::Test {
protected:
    FolderPicker() {
        const HWND owner = m_owner.Get();
        m_watcher.OnWindow([owner](const WatchedWindow& w) { return w.owner == owner && w.className == L"#32770"; },
                           [this](HWND picker) { Answer(picker); });
    }

    void QueueAnswer(const PickerAnswer& answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(answer);
    }

    // The picker on a worker thread in the multithreaded apartment, owned by a window of this
    // thread, which keeps pumping: the download dialog's arrangement.
    std::string BrowseFromWorker(const std::string& strInitial) {
        std::string chosen;
        RunPumping([&] {
            CComApartment com(COINIT_MULTITHREADED);
            chosen = BrowseForFolder(m_owner.Get(), strInitial.c_str(), CString(AnsiPath(kTitle))).str();
        });
        return chosen;
    }

    // Whether the last picker showed the title among its controls' texts.
    bool SawTitle() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::wstring& t : m_texts) {
            if (t == kTitle) return true;
        }
        return false;
    }

    // Not in the temporary folder: Wine's picker finds a folder again only while the times of
    // every folder on its path stay as they were, and other tests keep adding to that one.
    CScratchDir m_scratch{L"C:\\vx-folder-picker"};
    CCurrentDirectoryScope m_cwd;  // put back before the scratch folder goes
    COwnerWindow m_owner;

private:
    // On the watcher's thread, while the picker's thread waits in the picker.
    void Answer(HWND picker) {
        PickerAnswer answer{std::string(), IDCANCEL};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            m_texts.clear();
            EnumChildWindows(picker, &CollectText, reinterpret_cast<LPARAM>(&m_texts));
        }
        if (!answer.select.empty()) {
            SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(answer.select.c_str()));
        }
        ClickButton(picker, answer.button);
    }

    std::mutex m_mutex;
    std::deque<PickerAnswer> m_answers;
    std::vector<std::wstring> m_texts;

protected:
    BoxWatcher m_watcher;  // last: it stops before the members its rule uses go
};

}  // namespace

// Wine's picker cannot select a folder made moments before it opens (see the platform notes):
// the first call checks title, owner and cancel; the second, on the same folder, the selection.
TEST_F(FolderPicker, CancelKeepsTheInitialFolderAndTheNextCallStartsThere) {
    const std::string folder = AnsiPath(m_scratch.Path(L"받은 자료"));
    ASSERT_NE(CreateDirectoryTree(folder.c_str()), FALSE);

    QueueAnswer({"", IDCANCEL});
    EXPECT_EQ(BrowseFromWorker(folder), "");
    ASSERT_TRUE(m_watcher.WaitForWindows(1)) << m_watcher.Describe();
    EXPECT_EQ(m_watcher.Windows()[0].owner, m_owner.Get());
    EXPECT_TRUE(SawTitle()) << m_watcher.Describe();
    EXPECT_EQ(CCurrentDirectoryScope::Current(), folder);

    // An empty initial folder opens on the current directory; confirming it returns it.
    QueueAnswer({"", IDOK});
    EXPECT_EQ(BrowseFromWorker(""), folder);
    EXPECT_EQ(m_watcher.Windows().size(), 2u) << m_watcher.Describe();
    EXPECT_EQ(CCurrentDirectoryScope::Current(), folder);
}

TEST_F(FolderPicker, TheChosenFolderIsReturnedAndBecomesCurrent) {
    struct Case {
        std::string choice;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\windows\\system32", "C:\\windows\\system32"}, {"C:\\", "C:\\"},  // a drive root keeps its backslash
    };
    for (const Case& c : cases) {
        QueueAnswer({c.choice, IDOK});
        EXPECT_EQ(BrowseFromWorker("C:\\windows"), c.expected) << m_watcher.Describe();
        EXPECT_EQ(CCurrentDirectoryScope::Current(), c.expected);
    }
}
