#include "framework/Resources.h"

#include "framework/FormatStrings.h"
#include "framework/Module.h"

bool CString::LoadString(unsigned nID) {
    Empty();
    // The table holds UTF-16; the pointer form reads it in place, whatever its length, and the
    // text is converted to the ANSI code page (CP949) like every other string of the library.
    const wchar_t* text = nullptr;
    const int n = LoadStringW(AfxGetResourceHandle(), nID, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) return false;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    char* buf = GetBuffer(bytes);
    WideCharToMultiByte(CP_ACP, 0, text, n, buf, bytes, nullptr, nullptr);
    ReleaseBuffer(bytes);
    return true;
}

CString LoadResString(UINT nID) {
    CString s;
    s.LoadString(nID);
    return s;
}

void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1) {
    const char* args[] = {lpsz1};
    rString = FormatStrings(LoadResString(nIDS), args, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2) {
    const char* args[] = {lpsz1, lpsz2};
    rString = FormatStrings(LoadResString(nIDS), args, 2);
}
