// The diagnostic trace of a download: the steps it writes, what it must never hold, and a trace
// file that cannot be written, which changes nothing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/download/DownloadFixture.h"

namespace {

using DownloadTrace = DownloadFixture;

// VARNEX_TRACE for the scope.
class CTraceVariable {
public:
    explicit CTraceVariable(const std::string& path) { SetEnvironmentVariableA("VARNEX_TRACE", path.c_str()); }
    ~CTraceVariable() { SetEnvironmentVariableA("VARNEX_TRACE", nullptr); }
};

}  // namespace

TEST_F(DownloadTrace, WritesEveryStepAndNoContent) {
    const std::string content = std::string(5000, 'Q') + "secret-plaintext-marker";
    const std::string url = RecordUrl(ServeFile(content), "file_length=auto&token=do-not-log");
    const std::string tracePath = ScratchFile("trace.log");
    std::string trace;
    {
        CTraceVariable variable(tracePath);
        BoxWatcher watcher;
        auto dlg = MakeDialog(url, "traced.bin");
        ASSERT_EQ(dlg->DoModal(), IDOK) << watcher.Describe();
        trace = ReadAnsiPath(tracePath);
    }
    // 5023 bytes: three records of 1600 (1616 encrypted) and one of 223 (224 encrypted).
    const std::string body = "5072";
    for (const std::string& expected :
         {std::string("download begin url=http://localhost"), std::string("download connect server=localhost"),
          std::string("download request GET /dl/"), std::string("download status 200"),
          std::string("download header PEMU-Error-Code absent"), "download header PEMU-File-Length: " + body,
          "download body declared=" + body,
          "download body records=4 received=" + body + " reads=", std::string("download end ok broker_calls=3")}) {
        EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
    }
    // How many reads the connection took depends on how the bytes arrived; one piece in any case.
    const size_t body_line = trace.find("download body records=");
    EXPECT_NE(trace.find(" pieces=1", body_line), std::string::npos) << trace;
    EXPECT_EQ(trace.find("do-not-log"), std::string::npos) << "the query was written";
    EXPECT_EQ(trace.find("secret-plaintext-marker"), std::string::npos) << "plaintext was written";
    EXPECT_EQ(trace.find("QQQQ"), std::string::npos) << "plaintext was written";
}

TEST_F(DownloadTrace, FailureAndItsBoxAreTraced) {
    const std::string tracePath = ScratchFile("trace.log");
    CTraceVariable variable(tracePath);
    BoxWatcher watcher;
    auto dlg = MakeDialog(RecordUrl(ServeFile("x"), "file_length=auto&status=503"), "failed.bin");
    ASSERT_EQ(dlg->DoModal(), IDCANCEL);
    const std::string trace = ReadAnsiPath(tracePath);
    EXPECT_NE(trace.find("download status 503"), std::string::npos) << trace;
    EXPECT_NE(trace.find("download end failed broker_calls="), std::string::npos) << trace;
    EXPECT_NE(trace.find(std::string("box=\"") + "서버에서 잘못된 HTTP 응답코드를 반환하였습니다. [503]\""),
              std::string::npos)
        << trace;
}

// A folder, a path in a missing folder, and a file locked by another writer: the download runs
// exactly as without a trace.
TEST_F(DownloadTrace, AnUnwritableTraceChangesNothing) {
    const std::string content = std::string(3000, 'z');
    const std::string url = RecordUrl(ServeFile(content));
    const std::string locked = ScratchFile("locked.log");
    HANDLE lock = CreateFileA(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    for (const std::string& path : {ScratchFolder(), ScratchFile("no\\such\\folder\\trace.log"), locked}) {
        CTraceVariable variable(path);
        BoxWatcher watcher;
        auto dlg = MakeDialog(url, "untraced.bin");
        EXPECT_EQ(dlg->DoModal(), IDOK) << path;
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        EXPECT_TRUE(ReadAnsiPath(ScratchFile("untraced.bin")) == content) << path;
    }
    CloseHandle(lock);
}
