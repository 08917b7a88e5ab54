/*
 * Runs one parsed host command against the loaded library and collects what it prints. Run sets up
 * a BoxWatcher and a CWindowSnapper around the call, adding answers for the download and Open
 * dialogs when answering is on. Call then hands the command to one handler by kind, and that
 * handler calls the export. Each handler records its lines through Report and maps the export's
 * result to an exit code; Crypto passes returned module buffers to Output, which shows them as hex
 * or writes them to a file. Run prints the boxes first, then the recorded lines, then the picture
 * outcomes.
 */
#include "host/CommandRunner.h"

#include <fstream>
#include <sstream>

#include "host/ConsoleText.h"
#include "host/WindowSnapper.h"
#include "host/support/BoxWatcher.h"
#include "host/support/LibraryDialogs.h"

namespace {

// Room for any path the library writes into a host's buffer (below MAX_PATH characters of up to
// two bytes each, and the terminator).
constexpr size_t kPathBufferSize = 2 * MAX_PATH;
// At most this many bytes of an output are shown on the console, as 64 hex digits; a longer output
// ends in "...".
constexpr int kShownOutputBytes = 32;

// A buffer the security module handed out through an export; given back with XF_FreeDLL.
class CModuleBuffer {
public:
    // Holds a reference to the library wrapper, so the wrapper must outlive the buffer.
    explicit CModuleBuffer(CVarnexDll& dll) : m_dll(dll) {}
    // Only a pointer the export actually set is given back; one left null frees nothing.
    ~CModuleBuffer() {
        if (m_p) m_dll.XF_FreeDLL(m_p);
    }
    // Copying is refused so that one buffer is never given back twice.
    CModuleBuffer(const CModuleBuffer&) = delete;
    CModuleBuffer& operator=(const CModuleBuffer&) = delete;
    // Passed as the export's out parameter; the export writes the module's pointer here.
    char** Address() { return &m_p; }
    const char* Get() const { return m_p; }

private:
    CVarnexDll& m_dll;
    char* m_p = nullptr;
};

// Reads in binary mode so the bytes reach the export unchanged; returns false only when the file
// cannot be opened, and leaves bytes untouched then.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return true;
}

}  // namespace

// A line break in a box text would break the one-line form: shown as "\n".
std::string BoxLine(const WatchedWindow& box) {
    const std::wstring& text = box.text;
    std::wstring flat;
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR followed by LF is skipped so the pair becomes one "\n"; a lone CR or LF also
        // becomes "\n". For example, "a\r\nb" prints as a\nb with a literal backslash.
        if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') continue;
        if (text[i] == L'\n' || text[i] == L'\r')
            flat += L"\\n";
        else
            flat += text[i];
    }
    // Caption and flattened text are converted from wide characters to UTF-8 for the console line.
    return "box [" + ToUtf8(box.caption) + "]: " + ToUtf8(flat);
}

namespace {

// Lowercase hex, two digits per byte: the byte 0xA3 gives "a3".
std::string Hex(const char* data, int length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < length; ++i) {
        // The uint8_t cast keeps bytes above 0x7F from becoming negative indexes into digits.
        out += digits[uint8_t(data[i]) >> 4];
        out += digits[uint8_t(data[i]) & 15];
    }
    return out;
}

// Registers the --answer handlers for a download: the broker's Save As dialog gets the --save-as
// name typed and confirmed, its replace question gets Yes, and a folder picker gets the --pick
// folder and OK.
void AddDownloadAnswers(BoxWatcher& watcher, const HostCommand& command) {
    const std::wstring saveAs = FromAnsi(command.saveAs.c_str());
    watcher.OnWindow(
        IsBrokerSaveAsDialog, [saveAs](HWND dialog) { TypeFileNameAndConfirm(dialog, saveAs); }, true);
    watcher.OnWindow(
        IsBrokerReplaceQuestion, [](HWND box) { ClickButton(box, IDYES); }, true);
    const std::string pick = command.pick;
    watcher.OnWindow(IsFolderPicker, [pick](HWND picker) { SelectFolderAndPress(picker, pick, IDOK); });
}

// With --answer, an Open dialog gets the --open path typed and confirmed; without --open the value
// is empty, so the dialog is cancelled and local-file-select ends as cancelled.
void AddOpenAnswer(BoxWatcher& watcher, const HostCommand& command) {
    const std::wstring open = FromAnsi(command.open.c_str());
    watcher.OnWindow(IsOwnFileDialog, [open](HWND dialog) {
        if (open.empty())
            ClickButton(dialog, IDCANCEL);
        else
            TypeFileNameAndConfirm(dialog, open);
    });
}

}  // namespace

HostExit CCommandRunner::Run(const HostCommand& command) {
    // Lines are gathered per call, so the list from any earlier command is dropped first.
    m_lines.clear();
    HostExit exit;
    std::vector<WatchedWindow> boxes;
    std::vector<CWindowSnapper::Outcome> snaps;
    {
        // Without --answer the boxes are only recorded; a person answers them.
        BoxWatcher watcher(m_bAnswer ? IDOK : kLeaveBoxesToUser);
        // Each box the watcher reports is offered to the snapper, which checks it against the
        // --snap requests.
        CWindowSnapper snapper(command.snaps);
        watcher.OnBox([&snapper](const WatchedWindow& box) { snapper.Consider(box.hwnd); });
        if (m_bAnswer && command.kind == HostCommandKind::Download) AddDownloadAnswers(watcher, command);
        if (m_bAnswer && command.kind == HostCommandKind::LocalFileSelect) AddOpenAnswer(watcher, command);
        // The export runs while the watcher is alive, so any box it shows during the call is
        // recorded, and answered when --answer is on.
        exit = Call(command);
        // Results are copied out before the block ends and destroys the watcher and snapper;
        // nothing is printed until then.
        boxes = watcher.Boxes();
        snaps = snapper.Outcomes();
    }
    for (const WatchedWindow& box : boxes) PrintLine(BoxLine(box));
    for (const std::string& line : m_lines) PrintLine(line);
    for (const CWindowSnapper::Outcome& snap : snaps) {
        if (snap.taken) {
            PrintLine("snap: " + Utf8FromAnsi(snap.snap.file));
            continue;
        }
        PrintLine("snap not taken: \"" + Utf8FromAnsi(snap.snap.text) + "\"" +
                  (snap.problem.empty() ? std::string(" never showed") : ": " + Utf8FromAnsi(snap.problem)));
        // A missing picture turns a successful run into kExitFailed; an exit that has already
        // failed keeps its own code.
        if (exit == kExitOk) exit = kExitFailed;
    }
    return exit;
}

HostExit CCommandRunner::Call(const HostCommand& command) {
    switch (command.kind) {
        case HostCommandKind::Download: return Download(command);
        case HostCommandKind::Upload: return Upload(command);
        case HostCommandKind::SavedName: return SavedName();
        case HostCommandKind::SetInitPath: return SetInitPath(command);
        case HostCommandKind::LocalFileSelect: return LocalFileSelect();
        // Every remaining kind is a crypto kind, put-cert included, handled by Crypto.
        default: return Crypto(command);
    }
}

HostExit CCommandRunner::Result(const char* exportName, int result) {
    Report(std::string(exportName) + ": " + std::to_string(result));
    // Only 1 counts as success; 0 or any other value gives kExitFailed.
    return result == 1 ? kExitOk : kExitFailed;
}

HostExit CCommandRunner::Download(const HostCommand& c) {
    // The parser requires exactly two operands for download: the URL and the file name.
    const char* url = c.operands[0].c_str();
    const char* name = c.operands[1].c_str();
    // Without --line-end the export gets null, not an empty string.
    const char* lineEnd = c.hasLineEnd ? c.lineEnd.c_str() : nullptr;
    HostExit exit;
    switch (c.by) {
        case DownloadExport::File:
            exit = Result("XF_getRemoteFile", m_dll.XF_getRemoteFile(url, name, c.param.c_str(), c.saveMode));
            break;
        case DownloadExport::Wait:
            exit = Result("XF_getRemoteFileByWait",
                          m_dll.XF_getRemoteFileByWait(url, name, c.param.c_str(), c.saveMode, c.waitSecs));
            break;
        default:
            exit = Result("XF_getRemoteFileByLine",
                          m_dll.XF_getRemoteFileByLine(url, name, c.param.c_str(), c.saveMode, c.waitSecs, lineEnd));
            break;
    }
    // Zeroed so that an export writing nothing still leaves an empty string.
    char saved[kPathBufferSize] = {};
    // Asked after every download, failed ones too, so the path may come from an earlier download;
    // nothing is printed when the export returns 0.
    if (m_dll.XF_GetSavedFileName(saved) > 0) Report("saved: " + Utf8FromAnsi(saved));
    return exit;
}

HostExit CCommandRunner::Upload(const HostCommand& c) {
    return Result("XF_SendEncFile", m_dll.XF_SendEncFile(c.operands[0].c_str(), c.operands[1].c_str(),
                                                         c.compress ? 1 : 0, c.head, c.tail));
}

HostExit CCommandRunner::SavedName() {
    char saved[kPathBufferSize] = {};
    const int n = m_dll.XF_GetSavedFileName(saved);
    Report("XF_GetSavedFileName: " + std::to_string(n));
    // A zero count prints (none); the command itself always succeeds.
    Report("saved: " + (n > 0 ? Utf8FromAnsi(saved) : std::string("(none)")));
    return kExitOk;
}

HostExit CCommandRunner::SetInitPath(const HostCommand& c) {
    // --clear passes null, which the export takes as clearing the folder; the parser allows
    // exactly one of --clear and a folder.
    m_dll.XF_SetInitDownPath(c.clear ? nullptr : c.operands[0].c_str());
    Report("XF_SetInitDownPath: " + (c.clear ? std::string("(null)") : Utf8FromAnsi(c.operands[0])));
    return kExitOk;
}

HostExit CCommandRunner::LocalFileSelect() {
    char chosen[kPathBufferSize] = {};
    m_dll.XF_LocalFileSelect(chosen);
    Report(std::string("XF_LocalFileSelect: ") + (*chosen ? Utf8FromAnsi(chosen) : "(cancelled)"));
    // The zeroed buffer stays empty on cancel, so an empty first byte means cancelled and gives
    // kExitFailed.
    return *chosen ? kExitOk : kExitFailed;
}

HostExit CCommandRunner::Output(const char* what, const char* data, int length, const std::string& file) {
    // No buffer or a negative length shows nothing and still counts as success.
    if (!data || length < 0) return kExitOk;
    if (file.empty()) {
        // For example, a 40-byte output shows as "40 bytes ", then the 64 hex digits of its first
        // 32 bytes, then "...".
        const int shown = length < kShownOutputBytes ? length : kShownOutputBytes;
        Report(std::string(what) + ": " + std::to_string(length) + " bytes " + Hex(data, shown) +
               (shown < length ? "..." : ""));
        return kExitOk;
    }
    std::ofstream out(file, std::ios::binary);
    out.write(data, length);
    // A file that cannot be opened also leaves the stream not good, so it is reported here too.
    if (!out.good()) {
        Report(std::string(what) + ": cannot write " + Utf8FromAnsi(file));
        return kExitLoadOrWrite;
    }
    Report(std::string(what) + ": " + std::to_string(length) + " bytes -> " + Utf8FromAnsi(file));
    return kExitOk;
}

HostExit CCommandRunner::Crypto(const HostCommand& c) {
    // The parser guarantees exactly one source: either an operand or --in FILE.
    std::string data = c.hasInFile ? std::string() : c.operands[0];
    if (c.hasInFile && !ReadWholeFile(c.inFile, data)) {
        Report("cannot read " + Utf8FromAnsi(c.inFile));
        return kExitLoadOrWrite;
    }
    const char* bytes = data.c_str();
    // Only decrypt, encrypt-ex and verify receive this length; the other exports get only the
    // NUL-terminated text from c_str.
    const int length = int(data.size());
    // Both buffers are given back by their destructors on every return path; only XFW_SignData
    // fills cert.
    CModuleBuffer out(m_dll), cert(m_dll);
    int outLength = 0;
    HostExit exit;
    switch (c.kind) {
        case HostCommandKind::Decrypt:
            exit = Result("XF_Decrypt", m_dll.XF_Decrypt(bytes, length, out.Address(), &outLength));
            break;
        case HostCommandKind::Encrypt:
            exit = Result("XF_Encrypt", m_dll.XF_Encrypt(bytes, out.Address(), &outLength));
            break;
        case HostCommandKind::EncryptEx:
            exit = Result("XF_EncryptEx", m_dll.XF_EncryptEx(bytes, length, out.Address(), &outLength));
            break;
        case HostCommandKind::Envelop:
            exit = Result("XF_Envelop", m_dll.XF_Envelop(bytes, out.Address(), &outLength));
            break;
        case HostCommandKind::Sign:
            exit = Result("XF_SignData", m_dll.XF_SignData(bytes, out.Address(), &outLength));
            break;
        case HostCommandKind::SignW:
            exit = Result("XFW_SignData", m_dll.XFW_SignData(bytes, out.Address(), &outLength, cert.Address()));
            break;
        case HostCommandKind::Verify:
            exit = Result("XF_VerifySignature", m_dll.XF_VerifySignature(bytes, length, out.Address(), &outLength));
            break;
        // put-cert returns no buffer, so its result alone decides the exit.
        default: return Result("XF_PutOtherCert", m_dll.XF_PutOtherCert(bytes));
    }
    // A failed call may still hand a buffer back: it is released all the same, not shown.
    if (exit != kExitOk) return exit;
    // The verify buffer is labelled content; the buffer of every other kind is labelled output.
    exit = Output(c.kind == HostCommandKind::Verify ? "content" : "output", out.Get(), outLength, c.outFile);
    if (exit == kExitOk && cert.Get()) {
        // The signer certificate is read as a NUL-terminated text, so its length is that of the
        // string up to the first NUL.
        const std::string pem(cert.Get());
        exit = Output("signer certificate", pem.data(), int(pem.size()), c.certOutFile);
    }
    return exit;
}
