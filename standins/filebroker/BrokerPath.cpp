/*
 * Checks a client's BSTR path and copies it out only if it passes every test.
 */
#include "BrokerPath.h"

#include <cwchar>

bool AcceptBrokerPath(BSTR bstrPath, std::wstring* pstrPath) {
    if (bstrPath == nullptr) return false;
    const UINT nLength = SysStringLen(bstrPath);
    // wcslen stops at the first NUL, so a mismatch with the BSTR length reveals an embedded NUL.
    if (nLength == 0 || nLength >= MAX_PATH || std::wcslen(bstrPath) != nLength) return false;
    std::wstring strPath(bstrPath, nLength);
    for (const wchar_t* pszPrefix : {L"\\\\.\\", L"\\\\?\\", L"\\??\\", L"//./", L"//?/"}) {
        if (strPath.compare(0, std::wcslen(pszPrefix), pszPrefix) == 0) return false;
    }
    *pstrPath = std::move(strPath);
    return true;
}
