/*
 * Each constructed object becomes the global application, and its destructor clears that pointer
 * only while it is still registered.
 */
#include "framework/WinApp.h"

#include "framework/Module.h"

namespace {
CWinApp* g_pApp = nullptr;
}

CWinApp::CWinApp(const char* lpszAppName) : m_pszAppName(lpszAppName ? lpszAppName : AfxGetAppName()) { g_pApp = this; }

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }
