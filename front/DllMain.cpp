// Entry point of Varnex.dll: the module object's load and unload hooks.
#include <windows.h>

#include "front/GlobalState.h"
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
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
    switch (dwReason) {
        case DLL_PROCESS_ATTACH:
            DisableThreadLibraryCalls(hInstance);
            return theApp.InitInstance();
        case DLL_PROCESS_DETACH:
            theApp.ExitInstance();
            // At process exit (pReserved set) the broker's global, destroyed after this, must
            // not release its proxy: that release is a call into the broker's process that the
            // exiting process can no longer complete, and the host would hang in ExitProcess.
            // On FreeLibrary the process lives on, and the release goes through.
            if (pReserved) g_pFileBroker.Detach();
            break;
        default:
            break;
    }
    return TRUE;
}
