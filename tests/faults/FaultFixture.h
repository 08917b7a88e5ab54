// The fault matrix's runner: one scenario is one call of an export through the real Varnex.dll
// as a host makes it (the real security module, file broker, zip library and reference service),
// with the test watcher answering the dialogs or interrupting the transfer at a phase, and a
// statement of what the host must see afterwards: the result, the boxes in order, the saved
// name and the files left behind.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/broker/BrokerClient.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/TestData.h"

// The window a box belongs to: the host's (boxes of the exports themselves), the transfer
// dialog's, or none (the framework's box raised on a thread without windows).
enum class Owner { Host, Dialog, Nobody };

struct ExpectedBox {
    std::wstring caption;
    std::wstring text;
    bool textIsPrefix;
    BoxIcon icon;
    Owner owner;
    bool optional;  // may be missing: a race the library documents (a cancel that hits a write)
};

enum class Group { Service, Broker, Phases, Input };

// Where the watcher acts, and how.
enum class Phase {
    None,
    BeforeCall,  // between the previous transfer and this call
    Choosing,    // the broker's Save As dialog or the folder picker is open
    Waiting,     // the service has the request and is still building the file
    Receiving,   // the download's body flows (the caption shows a percentage)
    Sending,     // the upload's body flows
    Checking,    // the upload's body is in; the service checks it
};
enum class Act {
    None,
    Cancel,       // the Cancel button (a real click: a disabled button ignores it)
    Close,        // the close box
    CloseBehind,  // the transfer dialog is closed while the location dialog is open; the
                  // location dialog is then answered as the scenario says
    KillBroker,   // the broker's process ends
};

enum class Location { None, SaveAs, Picker };

// A string argument: the scenario's own, null, empty, given, or of a length: a URL is the own one
// padded with a query key, a name that many bytes, a path filler a name that makes the whole path
// that many bytes.
struct TextArg {
    enum Kind { Own, Null, Empty, Given, Filler, PathFiller } kind = Own;
    std::string text;
    size_t length = 0;
};

enum class Source { File, Missing, Locked };
// What stays of a download's target. A cancel seen between two records may keep the records
// before it, or discard them, depending on where the worker notices it.
enum class Kept { Nothing, Whole, Empty, FirstBytes, WholeRecordsOrNothing };
enum class Extract { NotLookedAt, Gone, Kept };

struct FaultScenario {
    std::string name;
    Group group = Group::Service;
    bool alone = false;  // touches what every test shares (the broker process, checkData.tmp)
    bool upload = false;

    // The call.
    TextArg url;        // Own: the service's URL for this scenario
    std::string query;  // how the service answers
    TextArg fileName;   // download: the name; upload: the file's path
    std::string param;  // download: the string without effect
    int saveMode = 2;   // the previous folder (the scratch folder, set by a first download)
    int waitSecs = 5;
    TextArg lineEnd{TextArg::Null, "", 0};
    bool setInitPath = false;
    TextArg initPath;
    size_t size = 5000;  // download: plaintext served; upload: bytes of the file
    Source source = Source::File;
    int compress = 0, head = 0, tail = 0;

    // The watcher.
    Location location = Location::None;
    std::wstring saveAsName;      // typed into Save As (a name in the scratch folder)
    std::string pickedFolder;     // selected in the picker
    bool folderInTheWay = false;  // a folder of the target's name stands where the file would go
    Phase phase = Phase::None;
    Act act = Act::None;

    // What the host sees afterwards. The saved name follows from the result: the stored file's
    // path after a stored download, empty after any other.
    int result = 0;
    std::vector<ExpectedBox> boxes;
    Kept kept = Kept::Nothing;  // the download's target
    size_t keptBytes = 0;
    Extract extract = Extract::NotLookedAt;

    // Building the table.
    // clang-format off
    FaultScenario& Alone() { alone = true; return *this; }
    FaultScenario& Mode(int n) { saveMode = n; return *this; }
    FaultScenario& Wait(int n) { waitSecs = n; return *this; }
    FaultScenario& Size(size_t n) { size = n; return *this; }
    FaultScenario& Param(const std::string& s) { param = s; return *this; }
    FaultScenario& LineEnd(TextArg t) { lineEnd = std::move(t); return *this; }
    FaultScenario& Url(TextArg t) { url = std::move(t); return *this; }
    FaultScenario& Name(TextArg t) { fileName = std::move(t); return *this; }
    FaultScenario& InitPath(TextArg t) { setInitPath = true; initPath = std::move(t); return *this; }
    FaultScenario& From(Source s) { source = s; return *this; }
    FaultScenario& Compress(int n) { compress = n; return *this; }
    FaultScenario& Lengths(int h, int t) { head = h; tail = t; return *this; }
    FaultScenario& SaveAs(const std::wstring& n) { location = Location::SaveAs; saveAsName = n; return *this; }
    FaultScenario& Picker(const std::string& dir) { location = Location::Picker; pickedFolder = dir; return *this; }
    FaultScenario& FolderInTheWay() { folderInTheWay = true; return *this; }
    FaultScenario& At(Phase p, Act a) { phase = p; act = a; return *this; }
    FaultScenario& Returns(int n) { result = n; return *this; }
    FaultScenario& Box(ExpectedBox b) { boxes.push_back(std::move(b)); return *this; }
    FaultScenario& Stores() { kept = Kept::Whole; return *this; }
    FaultScenario& StoresFirst(size_t n) { kept = Kept::FirstBytes; keptBytes = n; return *this; }
    FaultScenario& LeavesEmptyFile() { kept = Kept::Empty; return *this; }
    FaultScenario& MayKeepWholeRecords() { kept = Kept::WholeRecordsOrNothing; return *this; }
    FaultScenario& ExtractIs(Extract e) { extract = e; return *this; }
    // clang-format on
};

FaultScenario Download(Group group, const char* name, const std::string& query = "file_length=auto");
FaultScenario Upload(Group group, const char* name, const std::string& query = "");

TextArg NullText();
TextArg EmptyText();
TextArg GivenText(const std::string& text);
TextArg FillerOf(size_t length);
// A file name that makes the whole path (folder, backslash, name) this many bytes long.
TextArg PathOf(size_t length);

// Boxes: caption, text (whole or its beginning), icon and owner.
ExpectedBox ErrorBox(const std::wstring& text, Owner owner = Owner::Dialog);
ExpectedBox ErrorBoxStarting(const std::wstring& prefix, Owner owner = Owner::Dialog);
ExpectedBox MaybeErrorBoxStarting(const std::wstring& prefix);
ExpectedBox MakeBox(const std::wstring& caption, const std::wstring& text, BoxIcon icon, Owner owner);
// The same box told by the beginning of its text.
ExpectedBox Starting(ExpectedBox box);

void PrintTo(const FaultScenario& scenario, std::ostream* os);

// One scenario through the library, and the checks of what it left.
class FaultMatrix : public ::testing::TestWithParam<FaultScenario> {
protected:
    void SetUp() override;
    void TearDown() override;
    void Run(const FaultScenario& s);

private:
    struct Seen;
    using Call = std::function<int()>;

    // Everything the call needs (files, a first download, the broker's end); returns the call.
    Call PrepareDownload(const FaultScenario& s, Seen& seen);
    Call PrepareUpload(const FaultScenario& s, Seen& seen);
    void InstallRules(const FaultScenario& s, BoxWatcher& watcher, Seen& seen);
    void CheckBoxes(const FaultScenario& s, const Seen& seen, const std::vector<WatchedWindow>& boxes,
                    const std::string& described);
    void CheckFiles(const FaultScenario& s, const Seen& seen);
    void CheckStillWorks(const FaultScenario& s);

    void ServeFile(const FaultScenario& s);
    std::string DownloadUrl(const FaultScenario& s, const std::string& query) const;
    std::string UploadUrl(const FaultScenario& s, const std::string& query) const;
    std::string ArgText(const TextArg& arg, const std::string& own, const std::string& folder) const;
    std::string SavedName() const;

    std::unique_ptr<CModuleConfig> m_config;
    std::unique_ptr<CVarnexLibrary> m_lib;
    std::unique_ptr<CHostWindow> m_host;
    CScratchDir m_dir;
    std::string m_strServed;             // plaintext the service sends
    std::string m_strServedName;         // its name in the service's folder
    CKernelHandle m_lock;                // the upload's file, held open exclusively during the call
    std::vector<std::string> m_cleanUp;  // files outside the scratch folder that a scenario made
    std::vector<std::string> m_foldersInTheWay;
};
