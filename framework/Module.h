// Which module the framework takes dialog templates and strings from, and the application
// title used as the caption of the framework's message boxes.
#pragma once

#include <windows.h>

// The module that holds this code: Varnex.dll in the library, the program in a test program.
HINSTANCE AfxGetLibraryModule();

// Current source of dialog templates and string resources. It is the host program's module
// until an export makes the library's current (CLibraryResourceScope). Process-wide, so that
// the worker threads of a running transfer see the same module as the export that runs it.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE hInstance);

// The application title: the library's module file name without its extension ("Varnex").
const char* AfxGetAppName();

// Makes the library's module the resource source for the lifetime of the object and restores
// the previous one on every way out.
class CLibraryResourceScope {
public:
    CLibraryResourceScope();
    ~CLibraryResourceScope();
    CLibraryResourceScope(const CLibraryResourceScope&) = delete;
    CLibraryResourceScope& operator=(const CLibraryResourceScope&) = delete;

private:
    HINSTANCE m_hPrevious;
};
