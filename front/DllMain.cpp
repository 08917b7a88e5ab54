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
// process ends, also after a FreeLibrary.
BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pReserved) {
    switch (dwReason) {
        case DLL_PROCESS_ATTACH: DisableThreadLibraryCalls(hInstance); return theApp.InitInstance();
        case DLL_PROCESS_DETACH:
            theApp.ExitInstance();
            // The broker's global, destroyed after this, must not release its proxy: that
            // release is a call into the broker's process made under the loader lock. At process
            // exit the exiting process can no longer complete it; on FreeLibrary it can wait
            // forever for a thread that COM needs to start (seen after long transfers). The
            // reference stays with COM, as the unload hook leaves it, and goes with the process.
            g_pFileBroker.Detach();
            (void)pReserved;
            break;
        default: break;
    }
    return TRUE;
}
