// Runs one command of varnex-host against the loaded library: watches (and with --answer
// answers) the boxes and dialogs it shows, takes the pictures it asks for, and prints the boxes,
// the export's result and what the export gave back.
#pragma once

#include <string>
#include <vector>

#include "host/HostCommandLine.h"
#include "host/support/VarnexDll.h"

struct WatchedWindow;

// A message box the library showed, as the host prints it: "box [caption]: text".
std::string BoxLine(const WatchedWindow& box);

// Exit codes of the host.
enum HostExit { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitLoadOrWrite = 3 };

class CCommandRunner {
public:
    CCommandRunner(CVarnexDll& dll, bool answer) : m_dll(dll), m_bAnswer(answer) {}
    HostExit Run(const HostCommand& command);

private:
    HostExit Call(const HostCommand& command);
    HostExit Download(const HostCommand& command);
    HostExit Upload(const HostCommand& command);
    HostExit Crypto(const HostCommand& command);
    HostExit SavedName();
    HostExit SetInitPath(const HostCommand& command);
    HostExit LocalFileSelect();

    // Result lines of the export, printed after the boxes it showed (UTF-8).
    void Report(const std::string& utf8) { m_lines.push_back(utf8); }
    HostExit Result(const char* exportName, int result);
    // Writes or shows a buffer the export handed out.
    HostExit Output(const char* what, const char* data, int length, const std::string& file);

    CVarnexDll& m_dll;
    const bool m_bAnswer;
    std::vector<std::string> m_lines;
};
