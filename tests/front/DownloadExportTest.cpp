// The download exports as a host calls them: the real Varnex.dll (with the real security module,
// broker and Excel converter) against the reference service, its boxes answered by the watcher.
// What the host sees: results, the saved name, the boxes and their owner, the files.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <memory>
#include <string>

#include "ServiceClient.h"
#include "tests/broker/BrokerClient.h"
#include "tests/download/DialogAnswers.h"
#include "tests/excelconv/ExcelTestSupport.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/TestName.h"

namespace {

class DownloadExports : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ServiceHttpUrl().empty());
        ASSERT_TRUE(m_lib.IsLoaded());
        m_lib.XF_SetCallerHwnd(m_host.Handle());
    }

    // A file the service serves as records; returns the download URL.
    std::string Serve(const std::string& bytes, const std::string& query = "file_length=auto") {
        const std::string name = "dx-" + TestName() + "-" + std::to_string(++m_nServed) + ".bin";
        std::ofstream(ServiceRootDir() + "\\" + name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        return ServiceHttpUrl() + "/dx/" + TestName() + "?file=" + name + "&records=1&" + query;
    }

    std::string SavedName(int* pResult = nullptr) {
        char buffer[MAX_PATH * 2] = "unchanged";
        const int n = m_lib.XF_GetSavedFileName(buffer);
        if (pResult) *pResult = n;
        return buffer;
    }

    // The last stored download goes to the scratch folder next (save mode 2 uses the previous
    // folder): a first download through the folder picker sets it.
    void MakeScratchThePreviousFolder() {
        BoxWatcher watcher;
        std::wstring title;
        AnswerPicker(watcher, Ansi(m_dir.Path()), IDOK, &title);
        m_lib.XF_SetInitDownPath(Ansi(m_dir.Path()).c_str());
        ASSERT_EQ(m_lib.XF_getRemoteFile(Serve("x").c_str(), "first.bin", "", 1), 1) << watcher.Describe();
    }

    CModuleConfig m_config;
    CVarnexLibrary m_lib{m_config};
    CHostWindow m_host;
    CScratchDir m_dir;
    int m_nServed = 0;
};

}  // namespace

TEST_F(DownloadExports, SavedNameIsEmptyBeforeAnyDownloadAndNullArgumentsAreSafe) {
    int n = -1;
    EXPECT_EQ(SavedName(&n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(m_lib.XF_GetSavedFileName(nullptr), 0);
    m_lib.XF_SetInitDownPath(nullptr);
    m_lib.XF_LocalFileSelect(nullptr);
    BoxWatcher watcher;
    EXPECT_EQ(m_lib.XF_getRemoteFileByLine(nullptr, nullptr, nullptr, 2, -1, nullptr), 0);
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
    EXPECT_EQ(boxes[0].text, L"잘못된 요청 URL입니다.");
}

// Modes 0 and 3 tell the user; every other mode stores silently. The saved name is the stored
// file's path; a failed or cancelled download empties it.
TEST_F(DownloadExports, CompletionMessageOnlyForModesZeroAndThree) {
    MakeScratchThePreviousFolder();
    const std::string content = "이 파일은 시험용입니다.\n";
    const std::string url = Serve(content);
    struct Case {
        int mode;
        bool message;
    };
    for (const Case c : {Case{2, false}, Case{3, true}, Case{7, false}}) {
        BoxWatcher watcher;
        const std::string name = "mode" + std::to_string(c.mode) + ".txt";
        ASSERT_EQ(m_lib.XF_getRemoteFileByWait(url.c_str(), name.c_str(), "ignored", c.mode, 5), 1)
            << watcher.Describe();
        const auto boxes = watcher.Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
            EXPECT_EQ(boxes[0].text, L"파일 다운로드가 완료되었습니다!");
            EXPECT_EQ(boxes[0].caption, L"다운로드 완료");
            EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
            EXPECT_EQ(boxes[0].owner, m_host.Handle());
        } else {
            EXPECT_TRUE(boxes.empty()) << c.mode << "\n" << watcher.Describe();
        }
        int n = 0;
        const std::string expected = Ansi(m_dir.Path()) + "\\" + name;
        EXPECT_EQ(SavedName(&n), expected);
        EXPECT_EQ(n, int(expected.size()) + 1);
        EXPECT_EQ(ReadWholeFile(m_dir.Path(std::wstring(name.begin(), name.end()))), content);
    }
    // A failed download empties the saved name.
    BoxWatcher watcher;
    EXPECT_EQ(m_lib.XF_getRemoteFile(Serve("y", "status=404").c_str(), "failed.bin", "", 2), 0);
    EXPECT_EQ(watcher.Boxes().size(), 1u) << watcher.Describe();
    EXPECT_EQ(SavedName(), "");
}

// The preferred folder (macros expanded) serves one download only: the picker starts there,
// created first; the next call starts from the default folder again.
TEST_F(DownloadExports, PreferredFolderServesOneDownloadOnly) {
    const std::string url = Serve("z");
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string expanded = std::string(windows) + "\\vx-init-" + std::to_string(GetCurrentProcessId());
    for (const char* expected : {expanded.c_str(), "C:\\pemu_client\\rcv"}) {
        BoxWatcher watcher;
        std::wstring title;
        AnswerPicker(watcher, "", IDCANCEL, &title);
        if (expected == expanded.c_str())
            m_lib.XF_SetInitDownPath(("{WINDOWS}\\vx-init-" + std::to_string(GetCurrentProcessId())).c_str());
        EXPECT_EQ(m_lib.XF_getRemoteFile(url.c_str(), "p.bin", "", 1), 0);
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        EXPECT_EQ(watcher.Windows().size(), 1u) << watcher.Describe();
        EXPECT_EQ(title, L"저장할 폴더 선택");
        EXPECT_NE(GetFileAttributesA(expected), INVALID_FILE_ATTRIBUTES) << expected << " was not created";
        char current[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, current);
        EXPECT_STREQ(current, expected) << "the picker did not start there";
    }
    RemoveDirectoryA(expanded.c_str());
}

// A text saved under an Excel name is converted into the chosen file and removed; a failed
// conversion still returns 1, with an empty saved name and the converter's text.
TEST_F(DownloadExports, ExcelNameConvertsOrReportsTheConverterText) {
    const std::string text = "이름\t수량\n사과\t12\n배\t-3.5\n";
    {
        BoxWatcher watcher;
        AnswerSaveAs(watcher, m_dir.Path(L"재고"));
        ASSERT_EQ(m_lib.XF_getRemoteFile(Serve(text).c_str(), "목록.xls", "", 0), 1) << watcher.Describe();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(boxes[0].text, L"Excel파일 다운로드가 완료되었습니다!");
        EXPECT_EQ(boxes[0].caption, L"다운로드 완료");
        EXPECT_EQ(SavedName(), Ansi(m_dir.Path(L"재고.xls")));
        const std::string cells = ReadWorkbook(m_dir.Path(L"재고.xls"));
        EXPECT_NE(cells.find(u8"0 0 text 이름"), std::string::npos) << cells;
        EXPECT_NE(cells.find("1 1 number 12.0"), std::string::npos) << cells;
        EXPECT_NE(cells.find("2 1 number -3.5"), std::string::npos) << cells;
        char work[MAX_PATH] = {};
        GetWindowsDirectoryA(work, MAX_PATH);
        EXPECT_EQ(GetFileAttributesA((std::string(work) + "\\Temp\\tavel_temp\\재고.xls").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << "the downloaded text stayed";
    }
    {
        // More columns than a sheet holds: the converter refuses.
        BoxWatcher watcher;
        AnswerSaveAs(watcher, m_dir.Path(L"넓은표"));
        std::string wide;
        for (int i = 0; i < 300; ++i) wide += "c\t";
        EXPECT_EQ(m_lib.XF_getRemoteFile(Serve(wide + "\n").c_str(), "wide.xls", "", 0), 1) << watcher.Describe();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(boxes[0].caption, L"에러");
        EXPECT_FALSE(boxes[0].text.empty());
        EXPECT_EQ(SavedName(), "");
        EXPECT_FALSE(PathExists(m_dir.Path(L"넓은표.xls")));
    }
}

TEST_F(DownloadExports, LocalFileSelectCopiesThePathOrEmpties) {
    const std::wstring file = m_dir.Path(L"고른 파일.txt");
    WriteWholeFile(file, "x");
    for (const bool confirm : {true, false}) {
        BoxWatcher watcher;
        watcher.OnWindow([](const WatchedWindow& w) { return w.className == L"#32770" && !w.isMessageBox; },
                         [&](HWND dialog) {
                             if (!confirm) {
                                 ClickButton(dialog, IDCANCEL);
                                 return;
                             }
                             HWND combo = GetDlgItem(dialog, 0x47c);
                             HWND field =
                                 combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, 0x480);
                             SendMessageW(field ? field : combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str()));
                             ClickButton(dialog, IDOK);
                         });
        char buffer[MAX_PATH] = "unchanged";
        m_lib.XF_LocalFileSelect(buffer);
        EXPECT_EQ(watcher.Windows().size(), 1u) << watcher.Describe();
        if (confirm) {
            EXPECT_EQ(std::string(buffer), Ansi(file));
            char current[MAX_PATH] = {};
            GetCurrentDirectoryA(MAX_PATH, current);
            EXPECT_EQ(std::string(current), Ansi(m_dir.Path())) << "the current folder moves to the chosen file's";
        } else {
            EXPECT_STREQ(buffer, "");
        }
    }
}

// Unloading the library after transfers returns: it does not call into the broker's process
// under the loader lock (that call could wait forever), and the library loads and works again.
// Not in the fixture: its library would keep the module loaded.
TEST(DownloadExportsUnload, UnloadingAfterTransfersReturns) {
    std::string content(8 * 1024 * 1024, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + i / 4093);
    const std::string served = "dx-unload.bin";
    std::ofstream(ServiceRootDir() + "\\" + served, std::ios::binary)
        .write(content.data(), std::streamsize(content.size()));
    const std::string url = ServiceHttpUrl() + "/dx/" + TestName() + "?file=" + served + "&records=1&file_length=auto";
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring stored = std::wstring(windows) + L"\\Temp\\tavel_temp\\unload.bin";
    CModuleConfig config;
    CHostWindow host;
    for (int round = 0; round < 3; ++round) {
        auto lib = std::make_unique<CVarnexLibrary>(config);
        ASSERT_TRUE(lib->IsLoaded());
        lib->XF_SetCallerHwnd(host.Handle());
        {
            BoxWatcher watcher;  // mode 11: the work folder, no dialog of its own
            ASSERT_EQ(lib->XF_getRemoteFileByWait(url.c_str(), "unload.bin", "", 11, 5), 1)
                << round << watcher.Describe();
        }
        EXPECT_TRUE(ReadWholeFile(stored) == content) << round;
        DeleteFileW(stored.c_str());
        // On the thread that loaded it and ran the transfer, as a host does (a hang ends in the
        // test's time limit).
        lib->Unload();
        EXPECT_FALSE(lib->IsLoaded());
    }
}
