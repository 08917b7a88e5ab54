/*
 * Helpers for the platform tests: converting UTF-16 paths to the ANSI code page, reading
 * attributes, and saving and restoring the current directory.
 */
#include "tests/platform/PlatformTestPaths.h"

std::string AnsiPath(const std::wstring& strPath) {
    // Passing -1 as the length counts the terminator, so n includes it, and n is 0 on failure.
    const int n = WideCharToMultiByte(CP_ACP, 0, strPath.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, strPath.c_str(), -1, &s[0], n, nullptr, nullptr);
    // Drops the terminator, or leaves the string empty when conversion failed.
    s.resize(size_t(n > 0 ? n - 1 : 0));
    return s;
}

DWORD AttributesOf(const std::string& strPath) { return GetFileAttributesA(strPath.c_str()); }

bool IsFolder(const std::string& strPath) {
    const DWORD a = AttributesOf(strPath);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

CCurrentDirectoryScope::CCurrentDirectoryScope() : m_strSaved(Current()) {}

CCurrentDirectoryScope::~CCurrentDirectoryScope() { SetCurrentDirectoryA(m_strSaved.c_str()); }

std::string CCurrentDirectoryScope::Current() {
    // A directory longer than MAX_PATH isn't written, so the result would be empty.
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}
