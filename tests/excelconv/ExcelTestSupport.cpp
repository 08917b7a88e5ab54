#include "tests/excelconv/ExcelTestSupport.h"

#include <vector>

CExcelConverter::CExcelConverter() : m_hModule(LoadLibraryA("pemuMakeExcelFile.dll")) {
    if (m_hModule == nullptr) return;
    m_pfnConvert = reinterpret_cast<ConvertToExcelFileProc>(
        reinterpret_cast<void*>(GetProcAddress(m_hModule, "ConvertToExcelFile")));
    m_pfnLastError =
        reinterpret_cast<MeGetLastErrorProc>(reinterpret_cast<void*>(GetProcAddress(m_hModule, "ME_GetLastError")));
}

CExcelConverter::~CExcelConverter() {
    if (m_hModule != nullptr) FreeLibrary(m_hModule);
}

std::string CExcelConverter::LastError() const {
    char szBuffer[256] = {};
    m_pfnLastError(szBuffer);
    return szBuffer;
}

std::string Ansi(const std::wstring& strPath) {
    const int n = WideCharToMultiByte(CP_ACP, 0, strPath.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, strPath.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

namespace {

// The Unix path of a Windows path, from Wine's own mapping.
std::string UnixPath(const std::wstring& strPath) {
    using UnixNameProc = char*(__cdecl*)(LPCWSTR);
    const auto pfnUnixName = reinterpret_cast<UnixNameProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (pfnUnixName == nullptr) return std::string();
    char* psz = pfnUnixName(strPath.c_str());
    if (psz == nullptr) return std::string();
    std::string strUnix(psz);
    HeapFree(GetProcessHeap(), 0, psz);
    return strUnix;
}

// Unix paths and arguments are UTF-8.
std::wstring FromUtf8(const std::string& strUnix) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, strUnix.c_str(), -1, nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strUnix.c_str(), -1, &w[0], n);
    w.resize(size_t(n - 1));
    return w;
}

// Starts a Unix program with the arguments. Wine gives back no process handle and passes no
// standard handles to it, so callers wait for a file the program makes.
bool StartUnixProgram(const std::string& strProgram, const std::vector<std::string>& args) {
    std::wstring strCommand = L"\"" + FromUtf8(strProgram) + L"\"";
    for (const std::string& arg : args) strCommand += L" \"" + FromUtf8(arg) + L"\"";
    std::vector<wchar_t> command(strCommand.begin(), strCommand.end());
    command.push_back(L'\0');
    std::wstring strImage = L"Z:" + FromUtf8(strProgram);  // Wine's drive for the Unix root
    for (wchar_t& c : strImage) {
        if (c == L'/') c = L'\\';
    }
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(strImage.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

// Waits until the file exists, long enough for a busy machine.
bool WaitForFile(const std::wstring& strPath) {
    const ULONGLONG nDeadline = GetTickCount64() + 50000;
    while (!PathExists(strPath)) {
        if (GetTickCount64() > nDeadline) return false;
        Sleep(20);
    }
    return true;
}

}  // namespace

std::string ReadWorkbook(const std::wstring& strPath) {
    static LONG s_nNext = 0;
    const std::wstring strOut = strPath + L".read-" + std::to_wstring(InterlockedIncrement(&s_nNext)) + L".txt";
    const std::string strUnixIn = UnixPath(strPath), strUnixOut = UnixPath(strOut);
    if (strUnixIn.empty() || strUnixOut.empty()) return "<no Unix path>";
    // The reader's answer file appears only when it is complete.
    if (!StartUnixProgram("/usr/bin/python3", {VX_WORKBOOK_READER, strUnixIn, strUnixOut}))
        return "<reader not started: " + std::to_string(GetLastError()) + ">";
    if (!WaitForFile(strOut)) return "<the reader did not answer>";
    const std::string strAnswer = ReadWholeFile(strOut);
    DeleteFileW(strOut.c_str());
    return strAnswer;
}
