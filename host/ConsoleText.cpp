#include "host/ConsoleText.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "host/support/BoxWatcher.h"

void PrepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    // Lines end in LF alone: what reads them is as often a Unix pipe as a console.
    _setmode(_fileno(stdout), _O_BINARY);
}

void PrintLine(const std::string& utf8) {
    // Bytes as they are: a console set to UTF-8 and a pipe both take UTF-8.
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Utf8FromAnsi(const std::string& ansi) { return ToUtf8(FromAnsi(ansi.c_str())); }
