// The command line of varnex-host: run options, then one or more commands separated by "+", each
// with its operands and options. All commands of one run share one loaded library, so state the
// library keeps (saved name, preferred folder, server certificate) carries from one to the next.
// Texts stay as the process received them (CP949). Platform-neutral.
#pragma once

#include <string>
#include <vector>

enum class HostCommandKind {
    Download,
    Upload,
    Decrypt,
    Encrypt,
    EncryptEx,
    Envelop,
    Sign,
    SignW,
    Verify,
    PutCert,
    SavedName,
    SetInitPath,
    LocalFileSelect,
};

// Which of the three download exports a download calls.
enum class DownloadExport { File, Wait, Line };

// A picture of a window of the host's process, taken the first time a window shows the text
// (caption or a control's text) and, when percent is not negative, one of its progress bars
// stands at percent or more.
struct HostSnap {
    std::string text;
    int percent = -1;
    std::string file;
};

struct HostCommand {
    HostCommandKind kind = HostCommandKind::SavedName;
    std::string name;  // as typed
    std::vector<std::string> operands;

    // download
    DownloadExport by = DownloadExport::File;
    int saveMode = 0;
    int waitSecs = -1;
    bool hasLineEnd = false;
    std::string lineEnd;
    std::string param;
    // answers to the dialogs (with --answer only)
    std::string saveAs;  // typed into the file broker's Save As dialog
    std::string pick;    // selected in the folder picker
    std::string open;    // typed into the Open dialog

    // upload
    bool compress = false;
    int head = 0;
    int tail = 0;

    // cryptographic exports: the data is operands[0], or the content of inFile
    bool hasInFile = false;
    std::string inFile;
    std::string outFile;
    std::string certOutFile;

    // set-init-path --clear: a null path
    bool clear = false;

    std::vector<HostSnap> snaps;
};

struct HostCommandLine {
    bool help = false;
    bool answer = false;
    std::string dllPath;  // empty: Varnex.dll beside the host
    std::vector<HostCommand> commands;
};

// Parses the arguments after the program name. On a mistake returns false and a one-line reason.
bool ParseHostCommandLine(const std::vector<std::string>& args, HostCommandLine& out, std::string& error);
