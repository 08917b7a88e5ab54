// What varnex-host prints: UTF-8 lines on standard output, whether it is a console or a pipe.
// The host's own texts and the library's are in the ANSI code page (CP949).
#pragma once

#include <string>

// Makes a console, when there is one, show UTF-8. Called once at start.
void PrepareConsole();
void PrintLine(const std::string& utf8);
std::string Utf8FromAnsi(const std::string& ansi);
