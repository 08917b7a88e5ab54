// Varnex.dll loaded the way a host loads it (the host's loader): the real DLL from the bin folder,
// which brings the real mxshim.dll beside it, with a security module configuration of the test's.
#pragma once

#include <windows.h>

#include <string>

#include "host/support/VarnexDll.h"
#include "tests/front/ModuleConfig.h"

class CVarnexLibrary : public CVarnexDll {
public:
    // Loads the library with the security module reading this configuration.
    explicit CVarnexLibrary(const CModuleConfig& config);
};

// A hidden top-level window of the test's thread, standing in for the host's window.
class CHostWindow {
public:
    CHostWindow();
    ~CHostWindow();
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;
    HWND Handle() const { return m_hWnd; }

private:
    HWND m_hWnd;
};
