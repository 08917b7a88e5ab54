// The library's module object: brings the security module and COM up when the library is
// loaded and finishes the security module when it is unloaded.
#pragma once

#include "framework/WinApp.h"

class CVarnexApp : public CWinApp {
public:
    CVarnexApp();

    void OnFinalRelease() override;
    BOOL InitInstance() override;
    int ExitInstance() override;
};
