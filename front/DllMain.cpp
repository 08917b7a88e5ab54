// Entry point of Varnex.dll: the module object's load and unload hooks.
#include <windows.h>

#include "front/VarnexApp.h"

namespace {
CVarnexApp theApp;
}

// The final-release steps (releasing the file broker, CoUninitialize) are deliberately not run
// here: under the loader lock a call on the broker's out-of-process proxy waits for another
// process, CoUninitialize must not be called from a DLL entry point at all, at process exit the
// threads COM relies on are already gone, and the unloading thread need not be the one whose
// apartment the load hook joined. The broker's reference is dropped by COM when the host
// process ends.
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID) {
    switch (dwReason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(hInstance);
            return theApp.InitInstance();
        case DLL_PROCESS_DETACH:
            theApp.ExitInstance();
            break;
        default:
            break;
    }
    return TRUE;
}
