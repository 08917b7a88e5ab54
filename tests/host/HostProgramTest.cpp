// varnex-host as a user runs it: a separate process with its arguments, its exit code and what it
// prints (UTF-8), against the real library, broker and reference service, answering for itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ServiceClient.h"
#include "host/support/BoxWatcher.h"
#include "host/support/VarnexDll.h"
#include "tests/broker/BrokerClient.h"

namespace {

constexpr DWORD kHostTimeoutMs = 40000;  // below the test's own time bound, so that a hang shows its output

struct HostRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;  // UTF-8

    bool HasLine(const std::string& line) const {
        return ("\n" + output).find("\n" + line + "\n") != std::string::npos;
    }
};

// Runs bin\varnex-host.exe with the arguments; its output goes to a file, not a pipe, so that a
// process it starts (the file broker) cannot hold the reading end open.
HostRun RunHost(const std::vector<std::wstring>& args) {
    CScratchDir dir;
    const std::wstring outPath = dir.Path(L"out.txt");
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring commandLine = L"\"" + FromAnsi(ProgramFolder().c_str()) + L"varnex-host.exe\"";
    for (const std::wstring& arg : args) commandLine += L" \"" + arg + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    startup.hStdError = out;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    HostRun run;
    if (CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        if (WaitForSingleObject(process.hProcess, kHostTimeoutMs) != WAIT_OBJECT_0)
            TerminateProcess(process.hProcess, 99);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(out);
    run.output = ReadWholeFile(outPath);
    return run;
}

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST(HostProgram, HelpShowsAnExampleOfEveryCommandAndMistakesExitWithTwo) {
    const HostRun help = RunHost({L"--help"});
    EXPECT_EQ(help.exitCode, 0u) << help.output;
    for (const char* command : {"download", "upload", "decrypt", "encrypt", "encrypt-ex", "envelop", "sign", "sign-w",
                                "verify", "put-cert", "saved-name", "set-init-path", "local-file-select"}) {
        const std::string example = std::string("example: varnex-host ");
        bool found = false;
        for (size_t at = help.output.find(example); at != std::string::npos; at = help.output.find(example, at + 1)) {
            const std::string line = help.output.substr(at, help.output.find('\n', at) - at) + " ";
            found = found || line.find(std::string(" ") + command + " ") != std::string::npos;
        }
        EXPECT_TRUE(found) << "no example of " << command << "\n" << help.output;
    }
    const HostRun wrong = RunHost({L"upload", L"a.txt"});
    EXPECT_EQ(wrong.exitCode, 2u);
    EXPECT_TRUE(wrong.HasLine("varnex-host: upload takes 2 argument(s), not 1 (varnex-host --help tells more)"))
        << wrong.output;
}

// A stored download prints its completion box, the result and the path, with the bytes
// converted as asked, also over a file that is there; a refused one prints the library's error
// box and exits with 1.
TEST(HostProgram, DownloadAnswersTheSaveAsDialogAndReportsTheOutcome) {
    ASSERT_FALSE(ServiceHttpsUrl().empty());
    CScratchDir dir;
    const std::string text = "첫째 줄\n둘째 줄\n\n끝";
    const std::wstring served = L"host-download.txt";
    WriteWholeFile(Wide(ServiceRootDir()) + L"\\" + served, text);
    const std::wstring url =
        Wide(ServiceHttpsUrl()) + L"/host/download?file=host-download.txt&records=1&file_length=auto";
    const std::wstring target = dir.Path(L"받은 파일.txt");

    // The second time the Save As dialog asks whether to replace the file; the host says yes.
    for (int round = 1; round <= 2; ++round) {
        const HostRun stored =
            RunHost({L"--answer", L"download", url, L"notes.txt", L"--line-end", L"CRLF", L"--save-as", target});
        EXPECT_EQ(stored.exitCode, 0u) << round << "\n" << stored.output;
        EXPECT_TRUE(stored.HasLine(u8"box [다운로드 완료]: 파일 다운로드가 완료되었습니다!")) << stored.output;
        EXPECT_TRUE(stored.HasLine("XF_getRemoteFileByLine: 1")) << stored.output;
        EXPECT_TRUE(stored.HasLine("saved: " + ToUtf8(target))) << stored.output;
        EXPECT_EQ(ReadWholeFile(target), "첫째 줄\r\n둘째 줄\r\n\r\n끝");
    }

    const HostRun refused = RunHost({L"--answer", L"download", url + L"&status=404", L"x.txt", L"--mode", L"11"});
    EXPECT_EQ(refused.exitCode, 1u) << refused.output;
    EXPECT_TRUE(refused.HasLine("XF_getRemoteFile: 0")) << refused.output;
    EXPECT_NE(refused.output.find(u8"box [에러]: "), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("saved: "), std::string::npos) << refused.output;
}

// The arguments reach the export as given: a CP949 file name, the compress flag, the check
// lengths; the service stores what it was sent.
TEST(HostProgram, UploadPassesNameCompressionAndCheckLengths) {
    ASSERT_FALSE(ServiceHttpUrl().empty());
    CScratchDir dir;
    const std::wstring file = dir.Path(L"보낼 자료.bin");
    std::string content;
    for (int i = 0; i < 3000; ++i) content += char(i * 7);
    WriteWholeFile(file, content);
    struct Case {
        std::vector<std::wstring> options;
        const char* compressed;
        size_t stored;        // the file, or the archive and its entry
        const char* verdict;  // the service's check; a check upload is silent
    };
    const Case cases[] = {
        {{L"--compress"}, "Y", 2, nullptr},
        {{L"--head", L"10", L"--tail", L"20"}, "N", 1, "[00] upload checked, 30 bytes"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string prefix = "/upload/host/" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++n);
        std::vector<std::wstring> args = {L"--answer", L"upload", file, Wide(ServiceHttpUrl() + prefix)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const HostRun run = RunHost(args);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(run.HasLine("XF_SendEncFile: 1")) << run.output;
        const auto requests = ServiceRequests(prefix);
        ASSERT_EQ(requests.size(), 1u) << prefix;
        const CRecordedRequest& r = requests[0];
        EXPECT_EQ(r.Header("COMPRESS_YN"), c.compressed);
        EXPECT_EQ(FromAnsi(r.Header("FILE_NAME").c_str()), L"보낼 자료.bin");
        EXPECT_EQ(r.stored.size(), c.stored) << r.strVerdict;
        if (c.verdict) {
            EXPECT_EQ(r.strVerdict, c.verdict);
            EXPECT_EQ(run.output.find("box ["), std::string::npos) << run.output;
        } else {
            EXPECT_EQ(r.strVerdict.substr(0, 5), "[00] ") << r.strVerdict;
            EXPECT_TRUE(run.HasLine(u8"box [업로드 완료]: " + r.strResult.substr(5))) << run.output;
        }
    }
}

}  // namespace
