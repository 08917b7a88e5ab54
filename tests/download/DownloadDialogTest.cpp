// Downloads end to end under Wine: the real dialog, the real out-of-process broker, the reference
// service with record-encrypted bodies, the security module stand-in, and the test watcher
// answering the boxes. Each case checks the dialog's result, the boxes in order and the files.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "host/support/LibraryDialogs.h"
#include "platform/PlatformUtils.h"
#include "tests/download/DialogAnswers.h"
#include "tests/download/DownloadFixture.h"

namespace {

using DownloadDialog = DownloadFixture;

std::string Base64(const std::string& bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[v & 63] : '=';
    }
    return out;
}

}  // namespace

// Whole records, a short last record, an empty file and exact multiples of a record's plaintext.
TEST_F(DownloadDialog, StoresTheFileInThePreviousFolderByteForByte) {
    for (size_t size : {size_t(0), size_t(1), size_t(1600), size_t(3200), size_t(5000), size_t(300001)}) {
        BoxWatcher watcher;
        const std::string content = SampleBytes(size, unsigned(size));
        auto dlg = MakeDialog(RecordUrl(ServeFile(content)), "받은파일.bin");
        EXPECT_EQ(dlg->DoModal(), IDOK) << size << "\n" << watcher.Describe();
        EXPECT_TRUE(watcher.Boxes().empty()) << size << "\n" << watcher.Describe();
        EXPECT_EQ(dlg->m_strSaveDir, ScratchFolder().c_str());
        EXPECT_EQ(dlg->m_strSavePath, ScratchFile("받은파일.bin").c_str());
        EXPECT_FALSE(dlg->m_bExcel);
        EXPECT_TRUE(ReadAnsiPath(ScratchFile("받은파일.bin")) == content) << size;
    }
}

TEST_F(DownloadDialog, WorkFolderModeLeavesTheFolderEmpty) {
    BoxWatcher watcher;
    const std::string content = SampleBytes(4000);
    auto dlg = MakeDialog(RecordUrl(ServeFile(content)), "work-mode.bin");
    dlg->m_nSaveMode = 11;
    ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
    const std::string expected = std::string(GetWorkTempDir()) + "work-mode.bin";
    EXPECT_EQ(dlg->m_strSavePath, expected.c_str());
    EXPECT_EQ(dlg->m_strSaveDir, "");
    EXPECT_TRUE(ReadAnsiPath(expected) == content);
    DeleteFileA(expected.c_str());
}

// Lines that cross record boundaries, records that end exactly after a line feed, CR LF pairs in
// the text, and an unterminated last line.
TEST_F(DownloadDialog, LineEndOptionsConvertLineFeedsByteForByte) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(79, char('a' + i % 26)) + "\n";  // 20 lines a record
    for (int i = 0; i < 60; ++i) text += "줄 " + std::to_string(i) + std::string(i % 50, '.') + (i % 7 ? "\n" : "\r\n");
    text += "no line feed at the end";
    const std::string name = ServeFile(text);
    auto converted = [&](const char* with) {
        std::string out;
        for (char c : text) {
            if (c == '\n')
                out += with;
            else
                out += c;
        }
        return out;
    };
    struct Case {
        const char* option;
        std::string expected;
    };
    const Case cases[] = {
        {"CRLF", converted("\r\n")}, {"NONE", converted("")}, {"LF", text}, {"", text}, {"crlf", text}, {"UNIX", text},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        auto dlg = MakeDialog(RecordUrl(name), "lines.txt");
        dlg->m_strLineEnd = c.option;
        ASSERT_EQ(dlg->DoModal(), IDOK) << c.option << "\n" << watcher.Describe();
        EXPECT_TRUE(ReadAnsiPath(ScratchFile("lines.txt")) == c.expected) << c.option;
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
    }
}

TEST_F(DownloadDialog, StatusCodesOtherThanTheFourAcceptedShowString10) {
    const std::string content = SampleBytes(2000);
    const std::string name = ServeFile(content);
    for (int status : {200, 206, 401, 407, 201, 404, 500}) {
        BoxWatcher watcher;
        auto dlg = MakeDialog(RecordUrl(name, "file_length=auto&status=" + std::to_string(status)), "status.bin");
        const bool accepted = status == 200 || status == 206 || status == 401 || status == 407;
        EXPECT_EQ(dlg->DoModal(), accepted ? IDOK : IDCANCEL) << status;
        const auto boxes = watcher.Boxes();
        if (accepted) {
            EXPECT_TRUE(boxes.empty()) << status << "\n" << watcher.Describe();
            EXPECT_TRUE(ReadAnsiPath(ScratchFile("status.bin")) == content) << status;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << status << "\n" << watcher.Describe();
            EXPECT_EQ(boxes[0].text,
                      L"서버에서 잘못된 HTTP 응답코드를 반환하였습니다. [" + std::to_wstring(status) + L"]");
            EXPECT_EQ(boxes[0].caption, L"에러");
            EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
            EXPECT_FALSE(AnsiPathExists(ScratchFile("status.bin"))) << status;
        }
    }
}

// The service's result code, plain and Base64-encoded (Korean text only travels encoded).
TEST_F(DownloadDialog, ErrorCodeHeaderDecidesAndShowsItsMessage) {
    const std::string content = SampleBytes(1000);
    const std::string name = ServeFile(content);
    struct Case {
        std::string value;
        bool base64;
        bool accepted;
        std::wstring box;  // empty: none
    };
    const Case cases[] = {
        {"[00]", false, true, L""},
        {"[00]완료", true, true, L""},
        {"[0", false, false, L""},
        {"[01]", false, false, L""},
        {"[01]ERROR 파일이 없습니다", true, false, L"[01]ERROR 파일이 없습니다"},
        {"[02]ERROR-busy", false, false, L"[02]ERROR-busy"},
        {"[03]something else", false, false, L"Error, 파일을 다운로드 할 수 없습니다!"},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        const std::string query = c.base64 ? "encrypt=BASE64&header=PEMU-Error-Code:" + UrlEncoded(Base64(c.value))
                                           : "error_code=" + UrlEncoded(c.value);
        auto dlg = MakeDialog(RecordUrl(name, "file_length=auto&" + query), "code.bin");
        EXPECT_EQ(dlg->DoModal(), c.accepted ? IDOK : IDCANCEL) << c.value;
        const auto boxes = watcher.Boxes();
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.value << "\n" << watcher.Describe();
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.value << "\n" << watcher.Describe();
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, L"에러");
        }
        EXPECT_EQ(AnsiPathExists(ScratchFile("code.bin")), c.accepted) << c.value;
    }
}

// Without a declared length the whole body is stored (the total is unknown: the bar stays).
TEST_F(DownloadDialog, WithoutADeclaredLengthTheWholeBodyIsStored) {
    BoxWatcher watcher;
    const std::string content = SampleBytes(7000);
    auto dlg = MakeDialog(RecordUrl(ServeFile(content), ""), "nolength.bin");
    ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
    EXPECT_TRUE(ReadAnsiPath(ScratchFile("nolength.bin")) == content);
    for (const auto& change : dlg->BarChanges()) EXPECT_TRUE(change.onUiThread) << "the transfer moved the bar";
}

// A body longer than declared: the records past the declared length are not part of the file.
TEST_F(DownloadDialog, BytesPastTheDeclaredLengthAreCut) {
    BoxWatcher watcher;
    const std::string content = SampleBytes(1600 * 5);
    auto dlg = MakeDialog(RecordUrl(ServeFile(content), "file_length=3232"), "cut.bin");
    ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
    EXPECT_TRUE(ReadAnsiPath(ScratchFile("cut.bin")) == content.substr(0, 3200));
}

TEST_F(DownloadDialog, UndecryptableBodyShowsTheModuleTextAndLeavesNoFile) {
    BoxWatcher watcher;
    auto dlg = MakeDialog(Url("body=" + std::string(1616, 'x') + "&file_length=auto"), "garbage.bin");
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
    EXPECT_EQ(boxes[0].text.rfind(L"복호화 실패.\r\n - ", 0), 0u) << watcher.Describe();
    EXPECT_EQ(boxes[0].caption, L"에러");
    EXPECT_FALSE(AnsiPathExists(ScratchFile("garbage.bin")));
}

// The waiting bar: 2 steps a second of the expected build time, moved by the dialog thread
// until the answer comes; then the transfer ranges the bar by the file's kilobytes.
TEST_F(DownloadDialog, WaitingBarFillsUntilTheAnswerThenTheTransferTakesOver) {
    const std::string content = SampleBytes(20000);
    const std::string name = ServeFile(content);
    struct Case {
        int waitSecs;
        int range;
    };
    for (const Case c : {Case{-1, 360}, Case{30, 60}, Case{0, 0}}) {
        BoxWatcher watcher;
        auto dlg = MakeDialog(RecordUrl(name, "file_length=auto&delay_ms=1500"), "wait.bin");
        dlg->m_nWaitSecs = c.waitSecs;
        ASSERT_EQ(dlg->DoModal(), IDOK) << c.waitSecs << "\n" << watcher.Describe();
        EXPECT_TRUE(ReadAnsiPath(ScratchFile("wait.bin")) == content);
        const auto changes = dlg->BarChanges();
        ASSERT_FALSE(changes.empty());
        EXPECT_TRUE(changes[0].range && changes[0].onUiThread);
        EXPECT_EQ(changes[0].value, c.range) << c.waitSecs;
        // Positions 0, 1, 2 ... from the dialog thread, never past the range, all before the
        // transfer's own range (the file's kilobytes, rounded).
        size_t i = 1;
        for (int expected = 0; i < changes.size() && changes[i].onUiThread; ++i, ++expected) {
            EXPECT_FALSE(changes[i].range);
            EXPECT_EQ(changes[i].value, expected);
            EXPECT_LE(changes[i].value, c.range);
        }
        EXPECT_GE(i, 2u) << "the bar did not move while the server built the file";
        ASSERT_LT(i + 1, changes.size());
        EXPECT_FALSE(changes[i].range);  // reset to 0, then ranged by kilobytes
        EXPECT_EQ(changes[i].value, 0);
        EXPECT_TRUE(changes[i + 1].range);
        EXPECT_EQ(changes[i + 1].value, (int(content.size() + (content.size() + 1599) / 1600 * 16) + 512) / 1024);
        for (size_t j = i; j < changes.size(); ++j) EXPECT_FALSE(changes[j].onUiThread) << "wait step after the answer";
    }
}

// Cancel while the server builds the file, and during the body: no box, IDCANCEL, and never a
// partial file presented as the download.
TEST_F(DownloadDialog, CancelInEitherPhaseEndsQuietly) {
    const std::string content = SampleBytes(1600 * 200);
    const std::string name = ServeFile(content);
    struct Case {
        const char* phase;
        std::string query;
        const wchar_t* cancelWhenCaptionHas;  // the caption shows a percentage once the body flows
    };
    const Case cases[] = {
        {"waiting", "file_length=auto&delay_ms=2500", nullptr},
        {"body", "file_length=auto&chunk=1616&pause_ms=20", L"완료됨"},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        const std::string prefix = m_strTestPath;
        watcher.OnWindow(IsTransferDialog, [&](HWND dialog) {
            for (int i = 0; i < 3000; ++i) {
                wchar_t caption[256] = {};
                GetWindowTextW(dialog, caption, 256);
                const bool ready = c.cancelWhenCaptionHas ? wcsstr(caption, c.cancelWhenCaptionHas) != nullptr
                                                          : !ServiceRequests(prefix).empty();
                if (ready) break;
                Sleep(10);
            }
            ClickButton(dialog, IDCANCEL);
        });
        auto dlg = MakeDialog(RecordUrl(name, c.query), "cancel.bin");
        EXPECT_EQ(dlg->DoModal(), IDCANCEL) << c.phase;
        EXPECT_TRUE(dlg->m_bAbort);
        EXPECT_TRUE(watcher.Boxes().empty()) << c.phase << "\n" << watcher.Describe();
        // Whatever stays is whole records from the start of the file, never a partial one.
        const std::string kept =
            AnsiPathExists(ScratchFile("cancel.bin")) ? ReadAnsiPath(ScratchFile("cancel.bin")) : "";
        EXPECT_EQ(kept.size() % 1600, 0u) << c.phase;
        EXPECT_TRUE(content.compare(0, kept.size(), kept) == 0) << c.phase;
        DeleteFileA(ScratchFile("cancel.bin").c_str());
    }
}

TEST_F(DownloadDialog, SaveAsStoresUnderTheChosenNameAndAnExcelNameLandsInTheWorkFolder) {
    const std::string content = SampleBytes(5000);
    const std::string name = ServeFile(content);
    {
        BoxWatcher watcher;
        AnswerSaveAs(watcher, m_dir.Path(L"결과.dat"));
        auto dlg = MakeDialog(RecordUrl(name), "자료.bin");
        dlg->m_nSaveMode = 0;
        ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
        EXPECT_EQ(dlg->m_strSavePath, ScratchFile("결과.dat").c_str());
        EXPECT_EQ(dlg->m_strFileName, "결과.dat");
        EXPECT_EQ(dlg->m_strSaveDir, ScratchFolder().c_str());
        EXPECT_FALSE(dlg->m_bExcel);
        EXPECT_TRUE(ReadAnsiPath(ScratchFile("결과.dat")) == content);
    }
    {
        // A requested Excel name is offered without its extension, with "xls" as the default.
        BoxWatcher watcher;
        AnswerSaveAs(watcher, m_dir.Path(L"보고서"));
        auto dlg = MakeDialog(RecordUrl(name), "목록.XLS");
        dlg->m_nSaveMode = 0;
        ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
        const std::string workCopy = std::string(GetWorkTempDir()) + "보고서.xls";
        EXPECT_TRUE(dlg->m_bExcel);
        EXPECT_EQ(dlg->m_strExcelPath, ScratchFile("보고서.xls").c_str());
        EXPECT_EQ(dlg->m_strSavePath, workCopy.c_str());
        EXPECT_EQ(dlg->m_strSaveDir, ScratchFolder().c_str());
        EXPECT_TRUE(ReadAnsiPath(workCopy) == content);
        EXPECT_FALSE(AnsiPathExists(ScratchFile("보고서.xls"))) << "the Excel file is the entry point's to make";
        DeleteFileA(workCopy.c_str());
    }
    {
        BoxWatcher watcher;
        AnswerSaveAs(watcher, L"");
        auto dlg = MakeDialog(RecordUrl(name), "취소.bin");
        dlg->m_nSaveMode = 0;
        EXPECT_EQ(dlg->DoModal(), IDCANCEL);
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        EXPECT_TRUE(ServiceRequests(m_strTestPath).size() == 2u) << "a cancelled choice must not request the file";
    }
}

// The picker's initial folder is created first and the picker starts there. Wine's picker cannot
// select a folder made moments before it opened, so the first run cancels and the second, on the
// same folder, confirms it.
TEST_F(DownloadDialog, FolderPickerStartsInTheCreatedInitialFolderAndStoresThere) {
    const std::string content = SampleBytes(3000);
    const std::string name = ServeFile(content);
    const std::string initial = ScratchFile("받은 자료\\2026");
    {
        BoxWatcher watcher;
        std::wstring title;
        AnswerPicker(watcher, "", IDCANCEL, &title);
        auto dlg = MakeDialog(RecordUrl(name), "picked.bin");
        dlg->m_nSaveMode = 1;
        dlg->m_strInitDir = initial.c_str();
        EXPECT_EQ(dlg->DoModal(), IDCANCEL);
        EXPECT_TRUE(AnsiPathExists(initial));
        EXPECT_EQ(title, L"저장할 폴더 선택");
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        ASSERT_EQ(watcher.Windows().size(), 1u) << watcher.Describe();
    }
    {
        BoxWatcher watcher;
        std::wstring title;
        AnswerPicker(watcher, initial, IDOK, &title);
        auto dlg = MakeDialog(RecordUrl(name), "picked.bin");
        dlg->m_nSaveMode = 1;
        dlg->m_strInitDir = initial.c_str();
        ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
        EXPECT_EQ(dlg->m_strSavePath, (initial + "\\picked.bin").c_str());
        EXPECT_EQ(dlg->m_strSaveDir, (initial + "\\").c_str());
        EXPECT_TRUE(ReadAnsiPath(initial + "\\picked.bin") == content);
    }
}

// The connection closed early: in the middle of a record, at a record boundary, or before the
// first byte. The file is never kept as if it were complete.
TEST_F(DownloadDialog, ABodyCutShortFailsWith216AndLeavesNoFile) {
    const std::string content = SampleBytes(1600 * 300);
    const std::string name = ServeFile(content);
    for (int cutAt : {100000, 1616 * 40, 0}) {
        BoxWatcher watcher;
        auto dlg = MakeDialog(RecordUrl(name, "file_length=auto&cut_at=" + std::to_string(cutAt)), "cut.bin");
        EXPECT_EQ(dlg->DoModal(), IDCANCEL) << cutAt;
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << cutAt << "\n" << watcher.Describe();
        EXPECT_EQ(boxes[0].text, L"파일을 다운로드중에 에러가 발생하였습니다, Error:12031") << cutAt;
        EXPECT_EQ(boxes[0].caption, L"에러");
        EXPECT_FALSE(AnsiPathExists(ScratchFile("cut.bin"))) << cutAt;
    }
}

// A write the broker refuses: the write failure box, then string 216, and no file left. With a
// line-end option the run ends as cancelled after the write failure box.
TEST_F(DownloadDialog, ARefusedWriteShowsTheFileErrorThenString216) {
    const std::string name = ServeFile(SampleBytes(6000));
    for (const char* lineEnd : {"", "CRLF"}) {
        BoxWatcher watcher;
        auto dlg = MakeDialog(RecordUrl(name), "refused.vx-refuse-write");
        dlg->m_strLineEnd = lineEnd;
        EXPECT_EQ(dlg->DoModal(), IDCANCEL) << lineEnd;
        ASSERT_TRUE(watcher.WaitForBoxes(1));
        const auto boxes = watcher.Boxes();
        EXPECT_EQ(boxes[0].text, L"파일에 쓰기 실패!") << watcher.Describe();
        EXPECT_EQ(boxes[0].caption, L"파일 에러");
        EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
        if (*lineEnd == 0) {
            ASSERT_EQ(boxes.size(), 2u) << watcher.Describe();
            EXPECT_EQ(boxes[1].text.rfind(L"파일을 다운로드중에 에러가 발생하였습니다, Error:", 0), 0u)
                << watcher.Describe();
        }
        EXPECT_FALSE(AnsiPathExists(ScratchFile("refused.vx-refuse-write"))) << lineEnd;
    }
}
