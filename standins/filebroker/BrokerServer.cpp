#include "BrokerServer.h"

#include "BrokerClassFactory.h"
#include "BrokerTypeLib.h"
#include "FileBroker.h"

#include <atomic>

namespace {

const UINT WM_BROKER_IDLE = WM_APP + 1;
// Wine cannot suspend class objects: a client that looked the class up just before the revoke
// fails its activation. Ending only after some seconds without any broker keeps such shutdowns
// rare; the host itself keeps its broker for the life of its process.
const UINT g_nIdleGraceMs = 5000;
const UINT g_nRevokedGraceMs = 250;

std::atomic<long> g_nServerHolds{0};
DWORD g_dwMainThreadId = 0;

void PostIdle() { PostThreadMessageW(g_dwMainThreadId, WM_BROKER_IDLE, 0, 0); }

// Pumps the main thread's queue until the server has been idle for the grace period. The class
// object is revoked first and the process ends only after a further short wait, so that a client
// that fetched the class object just before the revoke still gets its CreateInstance answered.
void WaitUntilIdle(DWORD dwCookie) {
    bool bRegistered = true;
    UINT_PTR idTimer = 0;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == WM_BROKER_IDLE) {
            if (idTimer != 0) KillTimer(nullptr, idTimer);
            idTimer = SetTimer(nullptr, 0, g_nIdleGraceMs, nullptr);
            continue;
        }
        if (msg.hwnd == nullptr && msg.message == WM_TIMER && msg.wParam == idTimer) {
            KillTimer(nullptr, idTimer);
            idTimer = 0;
            if (g_nServerHolds.load() != 0) continue;  // a new object came; its release posts the idle message again
            if (!bRegistered) break;
            CoRevokeClassObject(dwCookie);
            bRegistered = false;
            idTimer = SetTimer(nullptr, 0, g_nRevokedGraceMs, nullptr);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (bRegistered) CoRevokeClassObject(dwCookie);
}

}  // namespace

void ServerAddRef() { ++g_nServerHolds; }

void ServerRelease() {
    if (--g_nServerHolds == 0) PostIdle();
}

int RunBrokerServer() {
    g_dwMainThreadId = GetCurrentThreadId();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // the queue must exist first

    // Calls from all clients arrive on the RPC threads of the multithreaded apartment; the
    // broker objects lock what they share.
    const CComApartment com(COINIT_MULTITHREADED);
    if (FAILED(com.Result())) return 1;
    int nExit = 1;
    {
        CComRef<ITypeInfo> pTypeInfo;
        if (SUCCEEDED(LoadBrokerTypeInfo(&pTypeInfo))) {
            CBrokerClassFactory factory(pTypeInfo);
            DWORD dwCookie = 0;
            if (SUCCEEDED(CoRegisterClassObject(CLSID_FileBroker, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                                &dwCookie))) {
                // A server that no client reaches (started by hand) ends as well.
                if (g_nServerHolds.load() == 0) PostIdle();
                WaitUntilIdle(dwCookie);
                nExit = 0;
            }
        }
    }
    return nExit;
}
