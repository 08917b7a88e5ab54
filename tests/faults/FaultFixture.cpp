#include "tests/faults/FaultFixture.h"

#include <commctrl.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "ServiceClient.h"
#include "host/support/LibraryDialogs.h"
#include "tests/download/DialogAnswers.h"
#include "tests/support/Processes.h"

namespace {

const std::wstring kCheckingText = L"업로드한 파일의 오류를 체크하는 중입니다. 잠시만 기다리세요...";
// Long enough for a slow, busy machine to reach any phase; a scenario that never gets there
// fails on that, not on a timer.
constexpr DWORD kPhaseTimeoutMs = 60000;
constexpr DWORD kPollMs = 10;

std::string Ansi(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring Wide(const std::string& ansi) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), &w[0], n);
    return w;
}

std::string WorkFolder() {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\Temp\\tavel_temp\\";
}

std::string FileNameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

bool AnsiPathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadAnsiPath(const std::string& path) { return ReadWholeFile(Wide(path)); }

// The broker's process ends; Wine's COM service forgets the dead server and starts afresh on the
// next activation.
void KillBroker() {
    KillProcesses(L"FileBroker.exe");
    KillProcesses(L"rpcss.exe");
}

// The windows the calling thread makes during a call (the transfer dialog among them, also one
// that ends before it is ever shown), noted by a hook on that thread.
thread_local std::set<HWND>* t_pCreated = nullptr;

LRESULT CALLBACK NoteCreatedWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && t_pCreated) t_pCreated->insert(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class CCreatedWindows {
public:
    CCreatedWindows() : m_hook(SetWindowsHookExW(WH_CBT, NoteCreatedWindow, nullptr, GetCurrentThreadId())) {
        t_pCreated = &m_windows;
    }
    ~CCreatedWindows() { Stop(); }
    void Stop() {
        if (m_hook) UnhookWindowsHookEx(m_hook);
        m_hook = nullptr;
        t_pCreated = nullptr;
    }
    const std::set<HWND>& Windows() const { return m_windows; }

private:
    HHOOK m_hook;
    std::set<HWND> m_windows;
};

std::wstring CaptionOf(HWND hwnd) {
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

bool CancelEnabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)) != FALSE; }

// Whether a dialog's file bar has kept its position for a while (the worker is blocked).
class StillBar {
public:
    bool Holds(HWND dialog) {
        const int pos = int(SendDlgItemMessageW(dialog, 201, PBM_GETPOS, 0, 0));
        const DWORD now = GetTickCount();
        if (pos != m_nPos) {
            m_nPos = pos;
            m_dwSince = now;
        }
        return now - m_dwSince >= kStillMs;
    }

private:
    static constexpr DWORD kStillMs = 500;
    int m_nPos = -1;
    DWORD m_dwSince = 0;
};

// Polls until reached() or the dialog is gone; false when the dialog ended first.
bool WaitUntil(HWND dialog, const std::function<bool()>& reached) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kPhaseTimeoutMs) {
        if (!IsWindow(dialog)) return false;
        if (reached()) return true;
        Sleep(kPollMs);
    }
    return false;
}

// A location dialog: the broker's Save As or the folder picker.
bool IsLocationDialog(const WatchedWindow& w) { return IsBrokerSaveAsDialog(w) || IsFolderPicker(w); }

const char* NameOf(Phase p) {
    switch (p) {
        case Phase::None: return "none";
        case Phase::BeforeCall: return "before the call";
        case Phase::Choosing: return "choosing the location";
        case Phase::Waiting: return "waiting for the service";
        case Phase::Receiving: return "receiving";
        case Phase::Sending: return "sending";
        case Phase::Checking: return "the service's check";
    }
    return "?";
}

const char* NameOf(Owner o) {
    switch (o) {
        case Owner::Host: return "host";
        case Owner::Dialog: return "dialog";
        case Owner::Nobody: return "nobody";
    }
    return "?";
}

}  // namespace

FaultScenario Download(Group group, const char* name, const std::string& query) {
    FaultScenario s;
    s.name = name;
    s.group = group;
    s.query = query;
    return s;
}

FaultScenario Upload(Group group, const char* name, const std::string& query) {
    FaultScenario s;
    s.name = name;
    s.group = group;
    s.upload = true;
    s.query = query;
    s.size = 3000;
    return s;
}

TextArg NullText() { return TextArg{TextArg::Null, "", 0}; }
TextArg EmptyText() { return TextArg{TextArg::Empty, "", 0}; }
TextArg GivenText(const std::string& text) { return TextArg{TextArg::Given, text, 0}; }
TextArg FillerOf(size_t length) { return TextArg{TextArg::Filler, "", length}; }
TextArg PathOf(size_t length) { return TextArg{TextArg::PathFiller, "", length}; }

ExpectedBox MakeBox(const std::wstring& caption, const std::wstring& text, BoxIcon icon, Owner owner) {
    return ExpectedBox{caption, text, false, icon, owner, false};
}
ExpectedBox ErrorBox(const std::wstring& text, Owner owner) { return MakeBox(L"에러", text, BoxIcon::Error, owner); }
ExpectedBox Starting(ExpectedBox box) {
    box.textIsPrefix = true;
    return box;
}
ExpectedBox ErrorBoxStarting(const std::wstring& prefix, Owner owner) { return Starting(ErrorBox(prefix, owner)); }
ExpectedBox MaybeErrorBoxStarting(const std::wstring& prefix) {
    ExpectedBox b = ErrorBoxStarting(prefix, Owner::Dialog);
    b.optional = true;
    return b;
}

void PrintTo(const FaultScenario& scenario, std::ostream* os) { *os << scenario.name; }

struct FaultMatrix::Seen {
    int result = -1;
    HWND dialog = nullptr;         // the transfer dialog, once the watcher saw it
    std::set<HWND> calledWindows;  // the windows the call made on this thread
    bool phaseReached = false;
    bool cancelEnabledAtPhase = false;
    std::wstring pickerTitle;
    std::string target;  // the download's target, or the upload's file
};

void FaultMatrix::SetUp() {
    ASSERT_FALSE(ServiceHttpUrl().empty()) << "the test runs without the service";
    m_config = std::make_unique<CModuleConfig>();
    m_lib = std::make_unique<CVarnexLibrary>(*m_config);
    ASSERT_TRUE(m_lib->IsLoaded());
    m_host = std::make_unique<CHostWindow>();
    m_lib->XF_SetCallerHwnd(m_host->Handle());
}

void FaultMatrix::TearDown() {
    m_lock.Close();
    m_lib.reset();
    for (const std::string& path : m_cleanUp) DeleteFileA(path.c_str());
    for (const std::string& path : m_foldersInTheWay) RemoveDirectoryA(path.c_str());
    if (!m_strServedName.empty()) DeleteFileA((ServiceRootDir() + "\\" + m_strServedName).c_str());
}

void FaultMatrix::ServeFile(const FaultScenario& s) {
    m_strServed = SampleBytes(s.upload ? 3000 : s.size, unsigned(s.name.size()));
    m_strServedName = "faults-" + s.name + ".bin";
    std::ofstream out(ServiceRootDir() + "\\" + m_strServedName, std::ios::binary | std::ios::trunc);
    out.write(m_strServed.data(), std::streamsize(m_strServed.size()));
    EXPECT_TRUE(out.good()) << m_strServedName;
}

// Each call of a scenario has a path of its own, so that the service's log tells them apart.
std::string FaultMatrix::DownloadUrl(const FaultScenario& s, const std::string& query) const {
    const std::string base = ServiceHttpUrl() + "/faults/" + s.name;
    std::string q = query;
    // "{self}": the plain download of the same file, for a redirect to lead to.
    const size_t self = q.find("{self}");
    if (self != std::string::npos)
        q.replace(self, 6, UrlEncoded(base + "/target?file=" + m_strServedName + "&records=1&file_length=auto"));
    return base + "/call?file=" + m_strServedName + "&records=1" + (q.empty() ? "" : "&" + q);
}

std::string FaultMatrix::UploadUrl(const FaultScenario& s, const std::string& query) const {
    return ServiceHttpUrl() + "/upload/faults/" + s.name + "/call" + (query.empty() ? "" : "?" + query);
}

std::string FaultMatrix::ArgText(const TextArg& arg, const std::string& own, const std::string& folder) const {
    switch (arg.kind) {
        case TextArg::Own: return own;
        case TextArg::Null:
        case TextArg::Empty: return "";
        case TextArg::Given: return arg.text;
        case TextArg::Filler:
            // A URL grows by a query key of its own; a name is that many bytes.
            if (own.compare(0, 7, "http://") == 0) {
                const std::string url = own + "&pad=";
                return url + std::string(arg.length > url.size() ? arg.length - url.size() : 0, 'p');
            }
            return std::string(arg.length - 4, 'n') + ".bin";
        case TextArg::PathFiller: return std::string(arg.length - folder.size() - 1 - 4, 'n') + ".bin";
    }
    return own;
}

std::string FaultMatrix::SavedName() const {
    char buffer[8192] = "unchanged";
    m_lib->XF_GetSavedFileName(buffer);
    return buffer;
}

void FaultMatrix::InstallRules(const FaultScenario& s, BoxWatcher& watcher, Seen& seen) {
    const std::string callPrefix = (s.upload ? "/upload/faults/" : "/faults/") + s.name + "/call";
    const Phase phase = s.phase;
    const Act act = s.act;
    // The transfer dialog: noted (the boxes it owns are told by it), and interrupted at the phase.
    watcher.OnWindow(IsTransferDialog, [&seen, phase, act, callPrefix](HWND dialog) {
        seen.dialog = dialog;
        std::function<bool()> reached;
        switch (phase) {
            case Phase::Choosing:
                // The location dialog is modal to the transfer dialog, which it disables. (A close
                // behind it is made by the location dialog's rule, below.)
                if (act == Act::KillBroker) reached = [dialog] { return !IsWindowEnabled(dialog); };
                break;
            case Phase::Waiting: reached = [callPrefix] { return !ServiceRequests(callPrefix).empty(); }; break;
            case Phase::Receiving:
                reached = [dialog] { return CaptionOf(dialog).find(L"완료됨") != std::wstring::npos; };
                break;
            case Phase::Sending:
                // The body flows and the worker waits in a write for the slow reader (its bar has
                // not moved for a while). Acting while the worker moves the bars instead can
                // deadlock the dialog: it holds the bar lock across a message to the dialog's
                // thread, which takes the same lock for the end of the wait thread.
                reached = [dialog, still = StillBar()]() mutable {
                    const bool flowing =
                        CaptionOf(dialog).find(L"완료됨") != std::wstring::npos && CancelEnabled(dialog);
                    return still.Holds(dialog) && flowing;
                };
                break;
            case Phase::Checking:
                reached = [dialog] {
                    wchar_t status[256] = {};
                    GetDlgItemTextW(dialog, 3000, status, 256);
                    return kCheckingText == status;
                };
                break;
            default: break;
        }
        if (!reached) return;
        seen.phaseReached = WaitUntil(dialog, reached);
        if (!seen.phaseReached) return;
        seen.cancelEnabledAtPhase = CancelEnabled(dialog);
        switch (act) {
            case Act::Cancel:
                // A click on a disabled button reaches nobody.
                if (seen.cancelEnabledAtPhase) PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                break;
            case Act::Close: PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case Act::KillBroker: KillBroker(); break;
            default: break;
        }
    });

    if (s.location == Location::None) return;
    if (phase == Phase::Choosing && act == Act::Close) {
        watcher.OnWindow(
            IsLocationDialog, [](HWND location) { PostMessageW(location, WM_SYSCOMMAND, SC_CLOSE, 0); }, true);
        return;
    }
    const bool confirm = !(phase == Phase::Choosing && act == Act::Cancel);
    BeforeAnswer closeBehind;
    if (phase == Phase::Choosing && act == Act::CloseBehind) {
        // The close reaches the transfer dialog behind the location dialog (its owner), and the
        // location dialog is answered once the close was taken as a cancel, whichever of the two
        // windows the watcher met first.
        closeBehind = [&seen](HWND location) {
            const HWND dialog = GetWindow(location, GW_OWNER);
            seen.phaseReached = dialog != nullptr && !IsWindowEnabled(dialog);
            if (!seen.phaseReached) return;
            seen.cancelEnabledAtPhase = CancelEnabled(dialog);
            PostMessageW(dialog, WM_CLOSE, 0, 0);
            WaitUntil(dialog, [dialog] { return !CancelEnabled(dialog); });
        };
    }
    if (s.location == Location::SaveAs)
        AnswerSaveAs(watcher, confirm ? m_dir.Path(s.saveAsName) : std::wstring(), closeBehind);
    else
        AnswerPicker(watcher, confirm ? s.pickedFolder : std::string(), confirm ? IDOK : IDCANCEL, &seen.pickerTitle,
                     closeBehind);
}

FaultMatrix::Call FaultMatrix::PrepareDownload(const FaultScenario& s, Seen& seen) {
    const std::string scratch = Ansi(m_dir.Path());
    // A first download through Save As makes the scratch folder the previous folder and fills the
    // saved name, so that what the scenario's call does to both shows.
    {
        BoxWatcher watcher;
        AnswerSaveAs(watcher, m_dir.Path(L"seed.bin"));
        const std::string url =
            ServiceHttpUrl() + "/faults/" + s.name + "/seed?file=" + m_strServedName + "&records=1&file_length=auto";
        EXPECT_EQ(m_lib->XF_getRemoteFile(url.c_str(), "seed.bin", "", 0), 1) << watcher.Describe();
        EXPECT_EQ(SavedName(), scratch + "\\seed.bin");
    }

    std::string folder;
    switch (s.saveMode) {
        case 0: break;
        case 1: folder = s.pickedFolder; break;
        case 11: folder = WorkFolder().substr(0, WorkFolder().size() - 1); break;
        default: folder = scratch; break;
    }
    const std::string name = ArgText(s.fileName, s.name + ".bin", folder);
    if (s.saveMode == 0)
        seen.target = Ansi(m_dir.Path(s.saveAsName));
    else if (!name.empty())
        seen.target = folder + "\\" + name;
    if (s.saveMode == 1 || s.saveMode == 11) m_cleanUp.push_back(seen.target);
    if (s.folderInTheWay) {
        EXPECT_TRUE(CreateDirectoryA(seen.target.c_str(), nullptr)) << seen.target;
        m_foldersInTheWay.push_back(seen.target);
    }
    const std::string url = ArgText(s.url, DownloadUrl(s, s.query), folder);
    const std::string lineEnd = ArgText(s.lineEnd, "", folder);
    if (s.setInitPath) {
        const std::string initPath = ArgText(s.initPath, "", scratch);
        m_lib->XF_SetInitDownPath(s.initPath.kind == TextArg::Null ? nullptr : initPath.c_str());
    }
    if (s.phase == Phase::BeforeCall && s.act == Act::KillBroker) KillBroker();

    auto text = [](const TextArg& arg, const std::string& value) {
        return arg.kind == TextArg::Null ? nullptr : value.c_str();
    };
    return [this, &s, url, name, lineEnd, text] {
        return m_lib->XF_getRemoteFileByLine(text(s.url, url), text(s.fileName, name), s.param.c_str(), s.saveMode,
                                             s.waitSecs, text(s.lineEnd, lineEnd));
    };
}

FaultMatrix::Call FaultMatrix::PrepareUpload(const FaultScenario& s, Seen& seen) {
    const std::string scratch = Ansi(m_dir.Path());
    const std::string own = scratch + "\\" + s.name + ".bin";
    const std::string path = s.fileName.kind == TextArg::PathFiller ? scratch + "\\" + ArgText(s.fileName, own, scratch)
                                                                    : ArgText(s.fileName, own, scratch);
    seen.target = path;
    if (s.source != Source::Missing && !path.empty()) {
        // Through the long-path form: a path of MAX_PATH bytes or more is the library's to refuse,
        // not the test's.
        const std::wstring wide = L"\\\\?\\" + Wide(path);
        WriteWholeFile(wide, SampleBytes(s.size, 7));
        EXPECT_TRUE(PathExists(wide)) << path;
        if (s.source == Source::Locked)
            m_lock.Reset(
                CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    }
    // The work folder's one check extract: a stale one would tell nothing.
    if (s.extract != Extract::NotLookedAt) DeleteFileA((WorkFolder() + "checkData.tmp").c_str());
    if (s.phase == Phase::BeforeCall && s.act == Act::KillBroker) {
        // The library holds a broker from a first upload when its process ends.
        BoxWatcher watcher;
        WriteWholeFile(m_dir.Path(L"first.txt"), "first");
        const std::string url = ServiceHttpUrl() + "/upload/faults/" + s.name + "/first";
        EXPECT_EQ(m_lib->XF_SendEncFile(Ansi(m_dir.Path(L"first.txt")).c_str(), url.c_str(), 0, 0, 0), 1)
            << watcher.Describe();
        DeleteFileW(m_dir.Path(L"first.txt").c_str());
        KillBroker();
    }

    const std::string url = ArgText(s.url, UploadUrl(s, s.query), scratch);
    return [this, &s, url, path] {
        return m_lib->XF_SendEncFile(s.fileName.kind == TextArg::Null ? nullptr : path.c_str(),
                                     s.url.kind == TextArg::Null ? nullptr : url.c_str(), s.compress, s.head, s.tail);
    };
}

void FaultMatrix::Run(const FaultScenario& s) {
    ServeFile(s);
    Seen seen;
    const Call call = s.upload ? PrepareUpload(s, seen) : PrepareDownload(s, seen);
    std::vector<WatchedWindow> boxes, windows;
    std::string described;
    {
        BoxWatcher watcher;
        InstallRules(s, watcher, seen);
        CCreatedWindows created;
        seen.result = call();
        created.Stop();
        seen.calledWindows = created.Windows();
        // Every box of the call has been answered by now (they are modal); the watcher stops
        // before what it noted is read.
        boxes = watcher.Boxes();
        described = watcher.Describe();
        windows = watcher.Windows();
    }
    // Besides the transfer dialog, the rules of a choosing row take only its location dialog.
    for (const WatchedWindow& w : windows)
        if (s.phase == Phase::Choosing && w.hwnd != seen.dialog) seen.phaseReached = true;
    m_lock.Close();

    EXPECT_EQ(seen.result, s.result) << described;
    CheckBoxes(s, seen, boxes, described);
    if (s.phase != Phase::None && s.phase != Phase::BeforeCall) {
        EXPECT_TRUE(seen.phaseReached) << "the watcher never saw the phase: " << NameOf(s.phase) << "\n" << described;
        // A user can cancel in every phase but the service's check.
        if (seen.phaseReached && s.phase != Phase::Choosing) {
            EXPECT_EQ(seen.cancelEnabledAtPhase, s.phase != Phase::Checking) << NameOf(s.phase);
        }
    }
    if (s.location == Location::Picker && !(s.phase == Phase::Choosing && s.act == Act::Close)) {
        EXPECT_EQ(seen.pickerTitle, L"저장할 폴더 선택");
    }
    // The saved name is the stored file's after a stored download and empty after any other; an
    // upload leaves it alone (nothing set it in this process before).
    EXPECT_EQ(SavedName(), !s.upload && s.result == 1 ? seen.target : "");
    CheckFiles(s, seen);
    CheckStillWorks(s);
}

void FaultMatrix::CheckBoxes(const FaultScenario& s, const Seen& seen, const std::vector<WatchedWindow>& boxes,
                             const std::string& described) {
    // The transfer dialog is the window the call made that owns the box: the watcher may not
    // have seen it (a box raised while it starts, before it is shown).
    auto ownedAsExpected = [&](Owner o, HWND owner) {
        switch (o) {
            case Owner::Host: return owner == m_host->Handle();
            case Owner::Dialog:
                return owner && seen.calledWindows.count(owner) && (!seen.dialog || owner == seen.dialog);
            case Owner::Nobody: return owner == nullptr;
        }
        return false;
    };
    auto matches = [&](const ExpectedBox& e, const WatchedWindow& b) {
        const bool text = e.textIsPrefix ? b.text.compare(0, e.text.size(), e.text) == 0 : b.text == e.text;
        return text && b.caption == e.caption && b.icon == e.icon && ownedAsExpected(e.owner, b.owner) &&
               b.buttons == OkButtonOnly();
    };
    std::ostringstream expected;
    for (const ExpectedBox& e : s.boxes)
        expected << "\n  [" << ToUtf8(e.caption) << "] \"" << ToUtf8(e.text) << (e.textIsPrefix ? "...\"" : "\"")
                 << " owner=" << NameOf(e.owner) << (e.optional ? " (may be missing)" : "");
    size_t i = 0, j = 0;
    while (i < s.boxes.size() && j < boxes.size()) {
        if (matches(s.boxes[i], boxes[j])) {
            ++i;
            ++j;
        } else if (s.boxes[i].optional) {
            ++i;
        } else {
            break;
        }
    }
    while (i < s.boxes.size() && s.boxes[i].optional) ++i;
    EXPECT_TRUE(i == s.boxes.size() && j == boxes.size())
        << "expected boxes:" << expected.str() << "\nseen: " << described << "\nfirst difference at expected box " << i
        << ", seen box " << j;
}

void FaultMatrix::CheckFiles(const FaultScenario& s, const Seen& seen) {
    // Nothing in the scratch folder but what the scenario made and kept.
    std::set<std::string> expected, found;
    const std::string scratch = Ansi(m_dir.Path());
    const bool inScratch = seen.target.size() > scratch.size() &&
                           seen.target.compare(0, scratch.size(), scratch) == 0 &&
                           seen.target.find('\\', scratch.size() + 1) == std::string::npos;
    if (!s.upload) expected.insert("seed.bin");
    const bool keptAny = s.kept == Kept::WholeRecordsOrNothing ? AnsiPathExists(seen.target) : s.kept != Kept::Nothing;
    if (inScratch && (s.upload ? s.source != Source::Missing : keptAny)) expected.insert(FileNameOf(seen.target));
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((scratch + "\\*").c_str(), &data);
    for (BOOL more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileA(find, &data))
        if (strcmp(data.cFileName, ".") != 0 && strcmp(data.cFileName, "..") != 0) found.insert(data.cFileName);
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
    auto listed = [](const std::set<std::string>& names) {
        std::string text;
        for (const std::string& n : names) text += " " + n;
        return text;
    };
    EXPECT_TRUE(found == expected) << "the scratch folder holds:" << listed(found) << "\nexpected:" << listed(expected);

    if (!s.upload) {
        if (s.folderInTheWay) {
            EXPECT_TRUE(GetFileAttributesA(seen.target.c_str()) & FILE_ATTRIBUTE_DIRECTORY) << seen.target;
            return;
        }
        if (seen.target.empty()) return;
        switch (s.kept) {
            case Kept::Nothing: EXPECT_FALSE(AnsiPathExists(seen.target)) << seen.target << " was left"; break;
            case Kept::Whole: EXPECT_TRUE(ReadAnsiPath(seen.target) == m_strServed) << seen.target; break;
            case Kept::Empty: EXPECT_EQ(ReadAnsiPath(seen.target), "") << seen.target; break;
            case Kept::FirstBytes:
                EXPECT_TRUE(ReadAnsiPath(seen.target) == m_strServed.substr(0, s.keptBytes)) << seen.target;
                break;
            case Kept::WholeRecordsOrNothing:
                if (AnsiPathExists(seen.target)) {
                    const std::string kept = ReadAnsiPath(seen.target);
                    EXPECT_EQ(kept.size() % 1600, 0u) << seen.target;
                    EXPECT_LT(kept.size(), m_strServed.size()) << seen.target;
                    EXPECT_TRUE(m_strServed.compare(0, kept.size(), kept) == 0) << seen.target;
                }
                break;
        }
        return;
    }
    const bool check = uint32_t(s.head) + uint32_t(s.tail) != 0;
    if (s.compress == 1) {
        const std::string archive = WorkFolder() + (check ? "checkData.tmp" : FileNameOf(seen.target)) + ".zip";
        m_cleanUp.push_back(archive);
        // The archive goes whenever the dialog has run, through the broker or without it.
        EXPECT_FALSE(AnsiPathExists(archive)) << archive;
    }
    if (s.extract != Extract::NotLookedAt) {
        const std::string extract = WorkFolder() + "checkData.tmp";
        m_cleanUp.push_back(extract);
        EXPECT_EQ(AnsiPathExists(extract), s.extract == Extract::Kept) << extract;
    }
}

// Whatever the scenario did, the library serves the next transfer: a download (a new broker if the
// old one died), and after an upload another upload. They go to the same server name as the
// scenario: a connection that a misbehaving answer or a cancel left unfinished (a body after a
// 204, the rest of a cancelled POST) must not be handed to them.
void FaultMatrix::CheckStillWorks(const FaultScenario& s) {
    const std::string service = ServiceHttpUrl();
    {
        BoxWatcher watcher;
        const std::string name = s.name + "-after.bin";
        const std::string url =
            service + "/faults/" + s.name + "/after?file=" + m_strServedName + "&records=1&file_length=auto";
        m_cleanUp.push_back(WorkFolder() + name);
        EXPECT_EQ(m_lib->XF_getRemoteFileByWait(url.c_str(), name.c_str(), "", 11, 5), 1) << watcher.Describe();
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
        EXPECT_TRUE(ReadAnsiPath(WorkFolder() + name) == m_strServed) << "the next download";
    }
    if (!s.upload) return;
    BoxWatcher watcher;
    const std::string path = Ansi(m_dir.Path(L"after.txt"));
    WriteWholeFile(m_dir.Path(L"after.txt"), "after");
    const std::string url = service + "/upload/faults/" + s.name + "/after";
    EXPECT_EQ(m_lib->XF_SendEncFile(path.c_str(), url.c_str(), 0, 0, 0), 1) << watcher.Describe();
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << "the next upload\n" << watcher.Describe();
    EXPECT_EQ(boxes[0].caption, L"업로드 완료");
}
