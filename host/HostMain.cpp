// varnex-host: a command-line host of Varnex.dll. See HostHelp.cpp for what it does.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/CommandRunner.h"
#include "host/ConsoleText.h"
#include "host/HostCommandLine.h"
#include "host/HostHelp.h"
#include "host/support/BoxWatcher.h"
#include "host/support/VarnexDll.h"

namespace {

struct WindowDestroy {
    void operator()(HWND hwnd) const { DestroyWindow(hwnd); }
};
using CWindowOwner = std::unique_ptr<std::remove_pointer<HWND>::type, WindowDestroy>;

// Boxes the library shows while it loads (a security module that does not start), outside any
// command.
void PrintBoxes(const BoxWatcher& watcher) {
    for (const WatchedWindow& box : watcher.Boxes()) PrintLine(BoxLine(box));
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    const std::vector<std::string> args(argv + 1, argv + argc);
    HostCommandLine line;
    std::string error;
    if (!ParseHostCommandLine(args, line, error)) {
        PrintLine("varnex-host: " + Utf8FromAnsi(error) + " (varnex-host --help tells more)");
        return kExitUsage;
    }
    if (line.help) {
        PrintLine(Utf8FromAnsi(HostHelpText()));
        return kExitOk;
    }

    const std::string dllPath = line.dllPath.empty() ? ProgramFolder() + "Varnex.dll" : line.dllPath;
    // The library stays loaded until the process ends, as in a host that links it, and unloads
    // itself at process exit.
    CVarnexDll* dll = nullptr;
    {
        BoxWatcher watcher(line.answer ? IDOK : kLeaveBoxesToUser);
        dll = new CVarnexDll(dllPath);
        PrintBoxes(watcher);
    }
    if (!dll->IsLoaded()) {
        PrintLine("varnex-host: cannot load " + Utf8FromAnsi(dllPath) +
                  (dll->LoadError() ? " (error " + std::to_string(dll->LoadError()) + ")" : " (an export is missing)"));
        return kExitLoadOrWrite;
    }

    // The host's own window, hidden, owns the boxes the exports show on this thread.
    const CWindowOwner caller(
        CreateWindowExA(0, "STATIC", "varnex-host", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr));
    dll->XF_SetCallerHwnd(caller.get());

    CCommandRunner runner(*dll, line.answer);
    HostExit exit = kExitOk;
    for (const HostCommand& command : line.commands) {
        exit = runner.Run(command);
        if (exit != kExitOk) break;
    }
    return exit;
}
