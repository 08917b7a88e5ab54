// Application object of the library: one static instance; its hooks run when the library is
// loaded and unloaded (the library's entry point calls them) and at its final release.
#pragma once

#include <windows.h>

class CWinApp {
public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual void OnFinalRelease() {}
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }

    // The application title (the module name when constructed without one).
    const char* m_pszAppName;
};

// The one application object, or null.
CWinApp* AfxGetApp();
