// Paths for the platform tests: the library takes ANSI (CP949) paths, the broker tests' scratch
// folder hands out UTF-16 ones.
#pragma once

#include <windows.h>

#include <string>

#include "tests/broker/BrokerClient.h"

// A UTF-16 path in the ANSI code page.
std::string AnsiPath(const std::wstring& strPath);

// DWORD attributes of the name, or INVALID_FILE_ATTRIBUTES when nothing has it.
DWORD AttributesOf(const std::string& strPath);
bool IsFolder(const std::string& strPath);

// The process's current directory, put back at the end of the scope.
class CCurrentDirectoryScope {
public:
    CCurrentDirectoryScope();
    ~CCurrentDirectoryScope();
    CCurrentDirectoryScope(const CCurrentDirectoryScope&) = delete;
    CCurrentDirectoryScope& operator=(const CCurrentDirectoryScope&) = delete;
    static std::string Current();

private:
    std::string m_strSaved;
};
