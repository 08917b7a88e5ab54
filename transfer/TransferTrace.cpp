#include "transfer/TransferTrace.h"

#include <cstdarg>

#include "framework/Owners.h"

namespace {

constexpr char kTraceVariable[] = "VARNEX_TRACE";

}  // namespace

CTransferTrace::CTransferTrace(const char* pszKind) : m_pszKind(pszKind), m_dwStart(GetTickCount()) {
    char path[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableA(kTraceVariable, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) m_strPath = path;
}

void CTransferTrace::Line(const char* pszFormat, ...) {
    if (!Enabled()) return;
    CString text;
    va_list args;
    va_start(args, pszFormat);
    text.FormatV(pszFormat, args);
    va_end(args);
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString line;
    line.Format("%04u-%02u-%02u %02u:%02u:%02u.%03u +%lums %s %s\r\n", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds, static_cast<unsigned long>(GetTickCount() - m_dwStart),
                m_pszKind, text.GetString());
    // Opened per line with append access: lines of the worker and the dialog thread (and of
    // other processes) never overwrite each other, and nothing stays open between steps.
    CKernelHandle file(CreateFileA(m_strPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return;
    DWORD written = 0;
    WriteFile(file, line.GetString(), DWORD(line.GetLength()), &written, nullptr);
}
