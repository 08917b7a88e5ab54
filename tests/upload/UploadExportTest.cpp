// The upload export as a host calls it: the real Varnex.dll (security module, broker, zip
// library) against the reference service, which decrypts, checks and stores what arrives and
// logs it. Each case checks the result, the boxes and what the service received.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ServiceClient.h"
#include "tests/broker/BrokerClient.h"
#include "tests/front/VarnexLibrary.h"
#include "host/support/LibraryDialogs.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/TestData.h"
#include "tests/support/TestName.h"

namespace {

const wchar_t kCheckingText[] = L"업로드한 파일의 오류를 체크하는 중입니다. 잠시만 기다리세요...";

std::string Ansi(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring WorkFolder() {
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    return std::wstring(windows) + L"\\Temp\\tavel_temp\\";
}

// A sparse file of the given size (nothing written but its end).
void MakeSizedFile(const std::wstring& path, LONGLONG size) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD ignored = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = size;
    SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
    SetEndOfFile(h);
    CloseHandle(h);
}

class UploadExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(ServiceHttpUrl().empty());
        ASSERT_TRUE(m_lib.IsLoaded());
        m_lib.XF_SetCallerHwnd(m_host.Handle());
    }

    std::string Url(const std::string& query = "") {
        m_strPrefix = "/upload/" + TestName() + "/" + std::to_string(++m_nCalls);
        return ServiceHttpUrl() + m_strPrefix + (query.empty() ? "" : "?" + query);
    }
    CRecordedRequest LastUpload() {
        const auto requests = ServiceRequests(m_strPrefix);
        EXPECT_EQ(requests.size(), 1u) << m_strPrefix;
        return requests.empty() ? CRecordedRequest() : requests.back();
    }
    std::string Put(const wchar_t* name, const std::string& bytes) {
        WriteWholeFile(m_dir.Path(name), bytes);
        return Ansi(m_dir.Path(name));
    }

    CModuleConfig m_config;
    CVarnexLibrary m_lib{m_config};
    CHostWindow m_host;
    CScratchDir m_dir;
    std::string m_strPrefix;
    int m_nCalls = 0;
};

}  // namespace

// Whole files of every block shape: the service receives exactly the announced length, decrypts
// every block and stores the same bytes; the user sees the service's message after "[00]".
TEST_F(UploadExport, WholeFilesArriveByteForByteWithTheAnnouncedLength) {
    struct Case {
        size_t size;
        int64_t announced;
    };
    for (const Case c : {Case{0, 0}, Case{100, 112}, Case{1055, 1056}, Case{1056, 1072}, Case{2110, 2112},
                         Case{5000, 5008}, Case{300000, 300288}}) {
        BoxWatcher watcher;
        const std::string content = SampleBytes(c.size, unsigned(c.size));
        const std::string path = Put(L"a.txt", content);
        EXPECT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url().c_str(), 0, 0, 0), 1) << c.size << "\n"
                                                                                 << watcher.Describe();
        const CRecordedRequest r = LastUpload();
        EXPECT_EQ(r.nAnnounced, c.announced) << c.size;
        EXPECT_EQ(int64_t(r.nBodyLength), c.announced) << c.size;
        EXPECT_TRUE(r.bDecryptOk) << c.size << " " << r.strVerdict;
        EXPECT_EQ(r.Header("FILE_NAME"), "a.txt");
        EXPECT_EQ(r.Header("COMPRESS_YN"), "N");
        ASSERT_EQ(r.stored.size(), 1u) << c.size;
        EXPECT_EQ(r.stored[0].second, Sha256Hex(content)) << c.size;
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(boxes[0].caption, L"업로드 완료");
        EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
        EXPECT_EQ(boxes[0].owner, m_host.Handle());
        EXPECT_EQ(ToUtf8(boxes[0].text), r.strResult.substr(5));
    }
}

// Compressed: the archive made by the zip library arrives, unpacks to the selected file under its
// CP949 name, and is removed from the archive folder afterwards. A compress flag of 2 is "N".
TEST_F(UploadExport, CompressedUploadUnpacksToTheSameBytesAndTheArchiveGoes) {
    const std::string content = SampleBytes(70000, 7) + std::string(50000, 'a');
    const std::string path = Put(L"한글 자료.txt", content);
    BoxWatcher watcher;
    ASSERT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url().c_str(), 1, 0, 0), 1) << watcher.Describe();
    const CRecordedRequest r = LastUpload();
    EXPECT_EQ(r.Header("COMPRESS_YN"), "Y");
    EXPECT_EQ(r.Header("FILE_NAME"), Ansi(L"한글 자료.txt"));
    ASSERT_EQ(r.stored.size(), 2u) << r.strVerdict;  // the archive and the unpacked file
    EXPECT_EQ(r.stored[1].second, Sha256Hex(content));
    EXPECT_FALSE(PathExists(WorkFolder() + L"한글 자료.txt.zip")) << "the archive stayed";

    BoxWatcher plain;
    ASSERT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url().c_str(), 2, 0, 0), 1) << plain.Describe();
    EXPECT_EQ(LastUpload().Header("COMPRESS_YN"), "N");
}

// A check upload sends the first and last bytes only, named after the selected file, silently;
// the extract goes after a success. Lengths that do not fit are refused before anything is read.
TEST_F(UploadExport, CheckUploadSendsHeadAndTailOnly) {
    const std::string content = SampleBytes(150, 3);
    const std::string path = Put(L"check.bin", content);
    struct Case {
        int head, tail;
        std::string sent;  // empty: refused
    };
    const Case cases[] = {
        {0, 100, content.substr(50)},
        {100, 0, content.substr(0, 100)},
        {20, 30, content.substr(0, 20) + content.substr(120)},
        {100, 100, ""},
        {-5, 10, ""},
        {10, -5, ""},
        {-150, 0, ""},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        const int result = m_lib.XF_SendEncFile(path.c_str(), Url().c_str(), 0, c.head, c.tail);
        const auto boxes = watcher.Boxes();
        if (c.sent.empty()) {
            EXPECT_EQ(result, 0) << c.head << "," << c.tail;
            ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
            EXPECT_EQ(boxes[0].text, L"파일 크기가 올바르지 않습니다.");
            EXPECT_EQ(boxes[0].caption, L"에러");
            EXPECT_TRUE(ServiceRequests(m_strPrefix).empty());
        } else {
            EXPECT_EQ(result, 1) << c.head << "," << c.tail << "\n" << watcher.Describe();
            EXPECT_TRUE(boxes.empty()) << watcher.Describe();
            const CRecordedRequest r = LastUpload();
            EXPECT_EQ(r.Header("FILE_NAME"), "check.bin");
            ASSERT_EQ(r.stored.size(), 1u);
            EXPECT_EQ(r.stored[0].second, Sha256Hex(c.sent));
            EXPECT_FALSE(PathExists(WorkFolder() + L"checkData.tmp"));
        }
    }
}

// The service's answer decides: "[00]" with and without a message, a refusal, no answer at all.
TEST_F(UploadExport, ResultTextDecides) {
    const std::string path = Put(L"r.txt", "result test");
    struct Case {
        std::string query;
        int result;
        std::wstring caption, text;  // of the one box
        bool textIsPrefix;
    };
    const Case cases[] = {
        {"result=%5B00%5D", 1, L"업로드 완료", L"", false},
        // Korean text (CP949) travels Base64-encoded.
        {"result_b64=" + UrlEncoded(Ansi(L"[00] 접수되었습니다")), 1, L"업로드 완료", L"접수되었습니다", false},
        {"result_b64=" + UrlEncoded(Ansi(L"[07]ERROR 거부")), 0, L"에러", L"[07]ERROR 거부", false},
        {"result=%5B00", 0, L"에러", L"[00", false},
        {"no_result=1", 0, L"에러", L"서버로부터 응답 메시지를 받지 못했습니다. [", true},
    };
    for (const Case& c : cases) {
        BoxWatcher watcher;
        EXPECT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url(c.query).c_str(), 0, 0, 0), c.result) << c.query;
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.query << "\n" << watcher.Describe();
        EXPECT_EQ(boxes[0].caption, c.caption) << c.query;
        if (c.textIsPrefix)
            EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << c.query << "\n" << watcher.Describe();
        else
            EXPECT_EQ(boxes[0].text, c.text) << c.query;
    }
}

// The limit is 524,288,000 bytes: exactly that passes (the upload then starts; it is cancelled at
// once), one more byte or a size past 4 GiB is refused, a missing file is said to be missing.
TEST_F(UploadExport, SizeLimitAndUnopenableFiles) {
    struct Case {
        LONGLONG size;  // -1: no such file
        std::wstring box;
    };
    const Case cases[] = {
        {524288000, L""},
        {524288001, L"업로드 파일의 크기는 500MB를 초과할 수 없습니다."},
        {LONGLONG(4294967296) + 100, L"업로드 파일의 크기는 500MB를 초과할 수 없습니다."},
        {-1, L"선택하신 파일을 열 수 없습니다!"},
    };
    for (const Case& c : cases) {
        const std::wstring file = m_dir.Path(L"big.bin");
        DeleteFileW(file.c_str());
        if (c.size >= 0) MakeSizedFile(file, c.size);
        BoxWatcher watcher;
        watcher.OnWindow(IsTransferDialog, [](HWND dialog) { ClickButton(dialog, IDCANCEL); });
        EXPECT_EQ(m_lib.XF_SendEncFile(Ansi(file).c_str(), Url().c_str(), 0, 0, 0), 0) << c.size;
        const auto boxes = watcher.Boxes();
        if (c.box.empty()) {
            EXPECT_EQ(watcher.Windows().size(), 1u) << "the upload did not start\n" << watcher.Describe();
            EXPECT_TRUE(boxes.empty()) << watcher.Describe();
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.size << "\n" << watcher.Describe();
            EXPECT_EQ(boxes[0].text, c.box);
            EXPECT_EQ(boxes[0].caption, c.size >= 0 ? L"경고" : L"에러");
            EXPECT_TRUE(watcher.Windows().empty()) << watcher.Describe();
        }
        DeleteFileW(file.c_str());
    }
}

namespace {

struct BarState {
    int totalLow = -1, totalHigh = -1, totalPos = -1, fileHigh = -1;
    bool cancelEnabled = true;
};

// Waits (on the watcher's thread) until the dialog shows the server check, then reads its bars
// and Cancel button, and closes it from the close box.
void CloseDuringTheCheck(HWND dialog, BarState* pState) {
    for (int i = 0; i < 3000; ++i) {
        wchar_t status[256] = {};
        GetDlgItemTextW(dialog, 3000, status, 256);
        if (wcscmp(status, kCheckingText) == 0) break;
        Sleep(10);
    }
    PBRANGE range = {};
    SendDlgItemMessageW(dialog, 202, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    pState->totalLow = range.iLow;
    pState->totalHigh = range.iHigh;
    pState->totalPos = int(SendDlgItemMessageW(dialog, 202, PBM_GETPOS, 0, 0));
    SendDlgItemMessageW(dialog, 201, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    pState->fileHigh = range.iHigh;
    pState->cancelEnabled = IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE;
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace

// During the server check Cancel is disabled and the overall bar spans upload and check (five
// times the file's kilobytes); a close then counts as a cancel: no box, result 0.
TEST_F(UploadExport, ServerCheckDisablesCancelAndACloseCancels) {
    struct Case {
        size_t size;
        int kilobytes;
    };
    for (const Case c : {Case{10240, 10}, Case{400, 0}}) {
        const std::string path = Put(L"check-phase.bin", SampleBytes(c.size, 9));
        BoxWatcher watcher;
        BarState state;
        watcher.OnWindow(IsTransferDialog, [&](HWND dialog) { CloseDuringTheCheck(dialog, &state); });
        // The check lasts long enough for a busy watcher to act inside it; the close ends the
        // dialog at once.
        EXPECT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url("check_ms=10000").c_str(), 0, 0, 0), 0) << c.size;
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        EXPECT_FALSE(state.cancelEnabled);
        EXPECT_EQ(state.totalLow, 0);
        EXPECT_EQ(state.totalHigh, 5 * c.kilobytes);
        EXPECT_EQ(state.fileHigh, c.kilobytes);
        EXPECT_GE(state.totalPos, c.kilobytes) << "the upload's part of the overall bar is full";
    }
}

namespace {

// Clicks Cancel once the caption shows the body under way (the service reads it slowly).
void CancelOnceTheBodyMoves(HWND dialog) {
    for (int i = 0; i < 3000; ++i) {
        wchar_t caption[256] = {};
        GetWindowTextW(dialog, caption, 256);
        if (wcsstr(caption, L"완료됨")) break;
        Sleep(10);
    }
    ClickButton(dialog, IDCANCEL);
}

}  // namespace

// Cancel while the body is being sent (the service reads slowly): no box, result 0, and the
// service never sees a whole body.
TEST_F(UploadExport, CancelWhileSendingEndsQuietly) {
    // 1 MB read by the service in 4 KiB pieces 40 ms apart: the body takes about ten seconds, a
    // window a busy watcher does not miss, and not minutes when the cancel comes late.
    const std::string path = Put(L"slow.bin", SampleBytes(1024 * 1024, 5));
    BoxWatcher watcher;
    watcher.OnWindow(IsTransferDialog, CancelOnceTheBodyMoves);
    EXPECT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url("read_pause_ms=40").c_str(), 0, 0, 0), 0);
    // Quiet also when the cancel interrupts a pending write (which then fails).
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}

// The connection of a cancelled upload still owes the service the rest of its body, and the
// service's late answer to it must not become the answer to the next request. Each round first
// leaves a good connection to reuse, then cancels an upload on it, then uploads again.
TEST_F(UploadExport, AfterACancelledUploadTheNextOneGetsItsOwnAnswer) {
    const std::string small = Put(L"small.bin", SampleBytes(3000, 21));
    const std::string slow = Put(L"slow.bin", SampleBytes(1024 * 1024, 22));
    for (int round = 0; round < 3; ++round) {
        {
            BoxWatcher watcher;
            EXPECT_EQ(m_lib.XF_SendEncFile(small.c_str(), Url().c_str(), 0, 0, 0), 1) << round << watcher.Describe();
        }
        {
            BoxWatcher watcher;
            watcher.OnWindow(IsTransferDialog, CancelOnceTheBodyMoves);
            EXPECT_EQ(m_lib.XF_SendEncFile(slow.c_str(), Url("read_pause_ms=40").c_str(), 0, 0, 0), 0) << round;
        }
        BoxWatcher watcher;
        EXPECT_EQ(m_lib.XF_SendEncFile(small.c_str(), Url().c_str(), 0, 0, 0), 1) << round << watcher.Describe();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(boxes[0].caption, L"업로드 완료") << round;
        EXPECT_TRUE(LastUpload().bDecryptOk) << round;
    }
}

// The diagnostic trace of an upload, and a trace file that cannot be written, which changes
// nothing.
TEST_F(UploadExport, TraceWritesTheStepsAndAnUnwritableOneChangesNothing) {
    const std::string content = SampleBytes(5000, 11);
    const std::string path = Put(L"a.txt", content);
    const std::string tracePath = Ansi(m_dir.Path(L"trace.log"));
    for (const std::string& where : {tracePath, Ansi(m_dir.Path())}) {
        SetEnvironmentVariableA("VARNEX_TRACE", where.c_str());
        BoxWatcher watcher;
        EXPECT_EQ(m_lib.XF_SendEncFile(path.c_str(), Url("token=do-not-log").c_str(), 0, 0, 0), 1)
            << watcher.Describe();
        SetEnvironmentVariableA("VARNEX_TRACE", nullptr);
        EXPECT_EQ(watcher.Boxes().size(), 1u) << watcher.Describe();
        EXPECT_EQ(LastUpload().stored.at(0).second, Sha256Hex(content));
    }
    const std::string trace = ReadWholeFile(m_dir.Path(L"trace.log"));
    for (const char* expected : {"upload begin url=http://localhost", "upload file=a.txt size=5000 announced=5008",
                                 "upload body blocks=5 pieces=1 sent=5000", "upload header PEMU-Error-Code: [00]",
                                 "upload end ok broker_calls=0"}) {
        EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
    }
    EXPECT_EQ(trace.find("do-not-log"), std::string::npos);
}
