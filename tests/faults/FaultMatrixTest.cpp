// The fault matrix: every way the service, the file broker, the user and the host can let a
// transfer down, each run through the real Varnex.dll as a host calls it. One row is one ctest
// test with its own time bound. The rows that end the shared broker process or use the work
// folder's one check extract run alone, from a second program built from this file.
//
// A download row first stores a file through Save As into the scratch folder: the previous
// folder (save mode 2, the default here) is then the scratch folder, and the saved name is set,
// so that the row shows what its call does to it. Every row ends with a plain download (and an
// upload row with a plain upload) that must succeed: no fault may spoil the next transfer.
#include <climits>

#include "tests/faults/FaultFixture.h"

namespace {

const std::wstring kBadStatus = L"서버에서 잘못된 HTTP 응답코드를 반환하였습니다. [";
const std::wstring kReadFailed = L"파일을 다운로드중에 에러가 발생하였습니다, Error:";
const std::wstring kCutShort = L"파일을 다운로드중에 에러가 발생하였습니다, Error:12031";
const std::wstring kNotDecrypted = L"복호화 실패.\r\n - ";
const std::wstring kCannotDownload = L"Error, 파일을 다운로드 할 수 없습니다!";
const std::wstring kConnectFailed = L"서버에 연결하지 못했습니다. [";
const std::wstring kBadUrl = L"잘못된 요청 URL입니다.";
// Followed by the thread's last error, which depends on what ran before.
const std::wstring kNoResult = L"서버로부터 응답 메시지를 받지 못했습니다. [";
const std::wstring kUploadWriteFailed = L"파일 업로드 실패하였습니다. [";
const std::wstring kCannotOpen = L"선택하신 파일을 열 수 없습니다!";
const std::wstring kBadLengths = L"파일 크기가 올바르지 않습니다.";

// The slow phases: long enough to last while the watcher acts on a busy machine. A cancel ends a
// body early; the service's build and check are waited out (Wine's WinINet finishes the call).
const std::string kSlowBuild = "file_length=auto&delay_ms=5000";
const std::string kSlowCheck = "check_ms=5000";
const std::string kSlowBody = "file_length=auto&chunk=1616&pause_ms=20";
const std::string kSlowReader = "read_pause_ms=200";
constexpr size_t kSlowBodySize = 1600 * 300;
constexpr size_t kSlowUploadSize = 8 * 1024 * 1024;

ExpectedBox Status(int code) { return ErrorBox(kBadStatus + std::to_wstring(code) + L"]"); }
ExpectedBox UploadDone(const std::wstring& text) {
    return MakeBox(L"업로드 완료", text, BoxIcon::Information, Owner::Host);
}
ExpectedBox UploadChecked(size_t bytes) { return UploadDone(L"upload checked, " + std::to_wstring(bytes) + L" bytes"); }
ExpectedBox WriteFailed() { return MakeBox(L"파일 에러", L"파일에 쓰기 실패!", BoxIcon::Error, Owner::Dialog); }

const std::vector<FaultScenario>& Scenarios() {
    using G = Group;
    static const std::vector<FaultScenario> table = {
        // The service answers with another status: only 200, 206, 401 and 407 bring a file.
        Download(G::Service, "Status201", "file_length=auto&status=201").Box(Status(201)),
        Download(G::Service, "Status204", "file_length=auto&status=204").Box(Status(204)),
        Download(G::Service, "Status206", "file_length=auto&status=206").Returns(1).Stores(),
        Download(G::Service, "Redirect302Followed", "status=302&redirect={self}").Returns(1).Stores(),
        Download(G::Service, "Status304", "file_length=auto&status=304").Box(Status(304)),
        Download(G::Service, "Status401", "file_length=auto&status=401").Returns(1).Stores(),
        Download(G::Service, "Status407", "file_length=auto&status=407").Returns(1).Stores(),
        Download(G::Service, "Status404", "file_length=auto&status=404").Box(Status(404)),
        Download(G::Service, "Status500", "file_length=auto&status=500").Box(Status(500)),
        Download(G::Service, "Status503", "file_length=auto&status=503").Box(Status(503)),

        // The result code: empty, accepted, refused quietly, refused with its text or the general
        // one, too long to read, and Base64 that does not decode to a code.
        Download(G::Service, "ResultCodeEmpty", "file_length=auto&error_code=").Returns(1).Stores(),
        Download(G::Service, "ResultCodeOkWithAnyText", "file_length=auto&error_code=x00-done").Returns(1).Stores(),
        Download(G::Service, "ResultCodeTooShort", "file_length=auto&error_code=%5B0"),
        Download(G::Service, "ResultCodeRefusedQuietly", "file_length=auto&error_code=%5B01%5D"),
        Download(G::Service, "ResultCodeErrorText",
                 "file_length=auto&encrypt=BASE64&error_code_b64=" + UrlEncoded("[07]ERROR 거부"))
            .Box(ErrorBox(L"[07]ERROR 거부")),
        Download(G::Service, "ResultCodeOtherText", "file_length=auto&error_code=%5B03%5Dsomething")
            .Box(ErrorBox(kCannotDownload)),
        Download(G::Service, "ResultCode255Bytes", "file_length=auto&header_len=PEMU-Error-Code:255")
            .Box(ErrorBox(kCannotDownload)),
        // A result code of 256 bytes or more cannot be read: the download goes on as without one.
        Download(G::Service, "ResultCode256Bytes", "file_length=auto&header_len=PEMU-Error-Code:256")
            .Returns(1)
            .Stores(),
        Download(G::Service, "ResultCodeBase64Garbage",
                 "file_length=auto&encrypt=BASE64&error_code=" + UrlEncoded("@@@@@@@@@@@@"))
            .Box(ErrorBox(kCannotDownload)),
        // Base64 too short to decode to anything: no code at all.
        Download(G::Service, "ResultCodeBase64OfNothing", "file_length=auto&encrypt=BASE64&error_code=abc")
            .Returns(1)
            .Stores(),

        // The declared length: missing, empty, unreadable, huge, not a number, negative, encoded.
        Download(G::Service, "LengthMissing", "").Returns(1).Stores(),
        Download(G::Service, "LengthEmpty", "file_length=").Returns(1).Stores(),
        Download(G::Service, "Length256Bytes", "header_len=PEMU-File-Length:256").Returns(1).Stores(),
        Download(G::Service, "Length255Digits", "header_len=PEMU-File-Length:255").Box(ErrorBox(kCutShort)),
        Download(G::Service, "LengthNotANumber", "file_length=abc").Returns(1).LeavesEmptyFile(),
        Download(G::Service, "LengthNegative", "file_length=-5").Box(ErrorBox(kCutShort)),
        // The length is read as sent, also when the service marks its headers as Base64.
        Download(G::Service, "LengthBase64Encoded", "file_length_b64=5056&encrypt=BASE64").Returns(1).LeavesEmptyFile(),

        // The body: a trickle, disconnects, longer and shorter than declared, garbage.
        Download(G::Service, "BodyTrickles", "file_length=auto&chunk=16&pause_ms=5").Returns(1).Stores(),
        // Wine's WinINet takes a connection closed without a word for an answer of status 0; the
        // box then shows the thread's last error in place of the status.
        Download(G::Service, "NoAnswerAtAll", "file_length=auto&no_answer=1").Box(ErrorBoxStarting(kBadStatus)),
        Download(G::Service, "CutAfterTheHeaders", "file_length=auto&cut_at=0").Box(ErrorBox(kCutShort)),
        Download(G::Service, "CutMidRecord", "file_length=auto&cut_at=2000").Box(ErrorBox(kCutShort)),
        Download(G::Service, "CutAtRecordBoundary", "file_length=auto&cut_at=3232").Box(ErrorBox(kCutShort)),
        // Without a declared file length the HTTP length tells a body cut at a record boundary
        // from a whole one.
        Download(G::Service, "CutWithoutLength", "cut_at=3232").Box(ErrorBox(kCutShort)),
        Download(G::Service, "LongerByPartOfARecord", "file_length_delta=-16").Box(ErrorBoxStarting(kNotDecrypted)),
        Download(G::Service, "LongerByAWholeRecord", "file_length_delta=-208").Returns(1).StoresFirst(4800),
        Download(G::Service, "ShorterThanDeclared", "file_length_delta=%2B16").Box(ErrorBox(kCutShort)),
        Download(G::Service, "GarbledRecord", "file_length=auto&garble=2").Box(ErrorBoxStarting(kNotDecrypted)),

        // The upload's answer: a slow check, result texts at and past 255 bytes, none, empty, a
        // refusal status, a reader that goes away, no answer at all.
        Upload(G::Service, "UploadSlowCheck", "check_ms=1500").Returns(1).Box(UploadChecked(3000)),
        Upload(G::Service, "UploadResult255Bytes", "result=%5B00%5D%20" + std::string(250, 'r'))
            .Returns(1)
            .Box(UploadDone(std::wstring(250, L'r'))),
        Upload(G::Service, "UploadResult300Bytes", "result=%5B00%5D%20" + std::string(295, 'r'))
            .Box(ErrorBoxStarting(kNoResult)),
        Upload(G::Service, "UploadNoResult", "no_result=1").Box(ErrorBoxStarting(kNoResult)),
        Upload(G::Service, "UploadEmptyResult", "result=").Box(ErrorBoxStarting(kNoResult)),
        Upload(G::Service, "UploadResultBase64OfNothing", "result=abc&encrypt=BASE64").Box(ErrorBoxStarting(kNoResult)),
        // The status of an upload's answer is not looked at: the result text decides.
        Upload(G::Service, "UploadRefusalStatus", "status=403").Returns(1).Box(UploadChecked(3000)),
        Upload(G::Service, "UploadRefusalStatusAndText", "status=500&result=%5B50%5DERROR%20busy")
            .Box(ErrorBox(L"[50]ERROR busy", Owner::Host)),
        // More than the connection's buffers hold: a write still to come meets the reset.
        Upload(G::Service, "UploadReaderDrops", "drop_after=100000")
            .Size(kSlowUploadSize)
            .Box(ErrorBoxStarting(kUploadWriteFailed)),
        // Wine's WinINet ends the request as answered, without headers.
        Upload(G::Service, "UploadNoAnswer", "no_answer=1").Box(ErrorBoxStarting(kNoResult)),

        // The broker declines: the location is not chosen, the file cannot be made, a write is
        // refused, the broker's process ends.
        Download(G::Broker, "SaveAsCancelled").Mode(0).SaveAs(L"chosen.bin").At(Phase::Choosing, Act::Cancel),
        Download(G::Broker, "SaveAsClosed").Mode(0).SaveAs(L"chosen.bin").At(Phase::Choosing, Act::Close),
        Download(G::Broker, "PickerCancelled").Mode(1).Picker("C:\\windows\\temp").At(Phase::Choosing, Act::Cancel),
        Download(G::Broker, "PickerClosed").Mode(1).Picker("C:\\windows\\temp").At(Phase::Choosing, Act::Close),
        Download(G::Broker, "PickedFolderRefusesTheFile").Mode(1).Picker("C:\\windows\\temp").FolderInTheWay(),
        Download(G::Broker, "NameWindowsRefuses").Name(GivenText("bad<name>.bin")),
        Download(G::Broker, "WriteRefused")
            .Name(GivenText("refused.vx-refuse-write"))
            .Box(WriteFailed())
            .Box(ErrorBoxStarting(kReadFailed)),
        // With a line-end option the run ends as cancelled after the write failure box; the
        // failure text is shown too when the dialog handles the end before the cancel is raised.
        Download(G::Broker, "WriteRefusedWithLineEnds")
            .Name(GivenText("refused.vx-refuse-write"))
            .LineEnd(GivenText("CRLF"))
            .Box(WriteFailed())
            .Box(MaybeErrorBoxStarting(kReadFailed)),
        Download(G::Broker, "BrokerDiesBetweenTransfers").Alone().At(Phase::BeforeCall, Act::KillBroker),
        Download(G::Broker, "BrokerDiesWhileSaveAsIsOpen")
            .Alone()
            .Mode(0)
            .SaveAs(L"chosen.bin")
            .At(Phase::Choosing, Act::KillBroker),
        // The file was opened by the broker that died: the library removes it itself.
        Download(G::Broker, "BrokerDiesMidBody", kSlowBody)
            .Alone()
            .Size(kSlowBodySize)
            .At(Phase::Receiving, Act::KillBroker)
            .Box(WriteFailed())
            .Box(ErrorBoxStarting(kReadFailed)),
        // The upload itself needs no broker; its temporary files, which the dead broker would
        // have deleted, are deleted by the library.
        Upload(G::Broker, "BrokerDiesBeforeCompressedUpload")
            .Alone()
            .Compress(1)
            .At(Phase::BeforeCall, Act::KillBroker)
            .Returns(1)
            .Box(Starting(UploadDone(L"upload checked, "))),
        Upload(G::Broker, "BrokerDiesBeforeCheckUpload")
            .Alone()
            .Lengths(100, 100)
            .At(Phase::BeforeCall, Act::KillBroker)
            .Returns(1)
            .ExtractIs(Extract::Gone),

        // Cancel and close in every phase. While a location dialog is open the transfer dialog
        // is disabled; a close that still reaches it (as from the task bar) cancels.
        // The cancel is noticed after the file was made and before the request: the empty file
        // stays.
        Download(G::Phases, "ClosedBehindSaveAs")
            .Mode(0)
            .SaveAs(L"chosen.bin")
            .At(Phase::Choosing, Act::CloseBehind)
            .LeavesEmptyFile(),
        Download(G::Phases, "ClosedBehindPicker")
            .Mode(1)
            .Picker("C:\\windows\\temp")
            .At(Phase::Choosing, Act::CloseBehind)
            .LeavesEmptyFile(),
        // Wine's WinINet finishes a request whose handles were closed meanwhile once the answer
        // comes; the cancel is then noticed before the body, and the empty file stays.
        Download(G::Phases, "CancelWhileWaiting", kSlowBuild).At(Phase::Waiting, Act::Cancel).LeavesEmptyFile(),
        Download(G::Phases, "CloseWhileWaiting", kSlowBuild).At(Phase::Waiting, Act::Close).LeavesEmptyFile(),
        // Seen before a record is written, the cancel discards the file; seen after it, at the
        // end of the loop, it closes and keeps the records so far.
        Download(G::Phases, "CancelWhileReceiving", kSlowBody)
            .Size(kSlowBodySize)
            .At(Phase::Receiving, Act::Cancel)
            .MayKeepWholeRecords(),
        Download(G::Phases, "CloseWhileReceiving", kSlowBody)
            .Size(kSlowBodySize)
            .At(Phase::Receiving, Act::Close)
            .MayKeepWholeRecords(),
        // A cancel that interrupts a pending write ends as quietly as one between two writes.
        Upload(G::Phases, "CancelWhileSending", kSlowReader)
            .Size(kSlowUploadSize)
            .Compress(1)
            .At(Phase::Sending, Act::Cancel),
        Upload(G::Phases, "CloseWhileSending", kSlowReader).Size(kSlowUploadSize).At(Phase::Sending, Act::Close),
        // Cancel is disabled while the service checks the file: the click does nothing.
        Upload(G::Phases, "CancelWhileChecking", kSlowCheck)
            .At(Phase::Checking, Act::Cancel)
            .Returns(1)
            .Box(UploadChecked(3000)),
        Upload(G::Phases, "CloseWhileChecking", kSlowCheck).At(Phase::Checking, Act::Close),
        Upload(G::Phases, "CheckUploadAccepted").Alone().Lengths(100, 100).Returns(1).ExtractIs(Extract::Gone),
        Upload(G::Phases, "CheckUploadRefused", "result=%5B09%5DERROR%20no")
            .Alone()
            .Lengths(100, 100)
            .Box(ErrorBox(L"[09]ERROR no", Owner::Host))
            .ExtractIs(Extract::Kept),

        // The host's arguments: null, empty and overlong strings, numbers out of range, files that
        // cannot be read, paths at the length limit.
        Download(G::Input, "NullUrl").Url(NullText()).Box(ErrorBox(kBadUrl)),
        Download(G::Input, "EmptyUrl").Url(EmptyText()).Box(ErrorBox(kBadUrl)),
        Download(G::Input, "Url300Bytes").Url(FillerOf(300)).Returns(1).Stores(),
        Download(G::Input, "Url3000Bytes").Url(FillerOf(3000)).Returns(1).Stores(),
        Download(G::Input, "UrlOf3000Letters")
            .Url(GivenText(std::string(3000, 'x')))
            .Box(ErrorBox(kConnectFailed + L"12007]")),
        Download(G::Input, "NullName").Name(NullText()),
        Download(G::Input, "EmptyName").Name(EmptyText()),
        Download(G::Input, "Name300Bytes").Name(FillerOf(300)),
        Download(G::Input, "Name3000Bytes").Name(FillerOf(3000)),
        Download(G::Input, "PathOf259Bytes").Name(PathOf(259)).Returns(1).Stores(),
        Download(G::Input, "PathOf260Bytes").Name(PathOf(260)),
        Download(G::Input, "SaveModeNegative").Mode(-1).Returns(1).Stores(),
        Download(G::Input, "SaveModeHuge").Mode(INT_MAX).Returns(1).Stores(),
        Download(G::Input, "WaitNegative").Wait(-5).Returns(1).Stores(),
        Download(G::Input, "WaitHuge").Wait(INT_MAX).Returns(1).Stores(),
        Download(G::Input, "WaitMinimum").Wait(INT_MIN).Returns(1).Stores(),
        Download(G::Input, "OverlongParamAndLineEnd")
            .Param(std::string(3000, 'q'))
            .LineEnd(FillerOf(3000))
            .Returns(1)
            .Stores(),
        Download(G::Input, "InitPath3000BytesThenPicker")
            .InitPath(GivenText("C:\\" + std::string(3000, 'd')))
            .Mode(1)
            .Picker("C:\\windows\\temp")
            .At(Phase::Choosing, Act::Cancel),
        Upload(G::Input, "UploadNullPath").Name(NullText()).Box(ErrorBox(kCannotOpen, Owner::Host)),
        Upload(G::Input, "UploadEmptyPath").Name(EmptyText()).Box(ErrorBox(kCannotOpen, Owner::Host)),
        Upload(G::Input, "UploadMissingFile").From(Source::Missing).Box(ErrorBox(kCannotOpen, Owner::Host)),
        Upload(G::Input, "UploadLockedFile").From(Source::Locked).Box(ErrorBox(kCannotOpen, Owner::Host)),
        Upload(G::Input, "UploadEmptyFile").Size(0).Returns(1).Box(UploadChecked(0)),
        Upload(G::Input, "UploadPathOf259Bytes").Name(PathOf(259)).Returns(1).Box(UploadChecked(3000)),
        Upload(G::Input, "UploadPathOf260Bytes").Name(PathOf(260)).Box(ErrorBox(kCannotOpen, Owner::Host)),
        Upload(G::Input, "UploadNullUrl").Url(NullText()).Box(ErrorBox(kBadUrl)),
        Upload(G::Input, "UploadUrlOf3000Letters")
            .Url(GivenText(std::string(3000, 'x')))
            .Box(ErrorBox(L"Sends the Request to the Server Failed. [12007]")),
        Upload(G::Input, "UploadCompressFlagNegative").Compress(-1).Returns(1).Box(UploadChecked(3000)),
        Upload(G::Input, "UploadCompressFlagHuge").Compress(INT_MAX).Returns(1).Box(UploadChecked(3000)),
        Upload(G::Input, "UploadHeadNegative").Lengths(-5, 10).Box(ErrorBox(kBadLengths, Owner::Host)),
        Upload(G::Input, "UploadHeadHuge").Lengths(INT_MAX, 0).Box(ErrorBox(kBadLengths, Owner::Host)),
        Upload(G::Input, "UploadLengthsBothHuge").Lengths(INT_MAX, INT_MAX).Box(ErrorBox(kBadLengths, Owner::Host)),
        // Lengths whose 32-bit sum is 0 ask for the whole file.
        Upload(G::Input, "UploadLengthsCancelOut").Lengths(5, -5).Returns(1).Box(UploadChecked(3000)),
        Upload(G::Input, "UploadLengthsMinimum").Lengths(INT_MIN, INT_MIN).Returns(1).Box(UploadChecked(3000)),
    };
    return table;
}

// This program's rows of a group: the rows that must run alone, or the others.
std::vector<FaultScenario> RowsOf(Group group) {
    std::vector<FaultScenario> rows;
    for (const FaultScenario& s : Scenarios())
        if (s.group == group && s.alone == bool(VX_FAULTS_ALONE)) rows.push_back(s);
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<FaultScenario>& info) { return info.param.name; }

}  // namespace

TEST_P(FaultMatrix, Row) { Run(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Service, FaultMatrix, ::testing::ValuesIn(RowsOf(Group::Service)), RowName);
INSTANTIATE_TEST_SUITE_P(Broker, FaultMatrix, ::testing::ValuesIn(RowsOf(Group::Broker)), RowName);
INSTANTIATE_TEST_SUITE_P(Phases, FaultMatrix, ::testing::ValuesIn(RowsOf(Group::Phases)), RowName);
INSTANTIATE_TEST_SUITE_P(Input, FaultMatrix, ::testing::ValuesIn(RowsOf(Group::Input)), RowName);
