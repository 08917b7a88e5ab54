// Whether a failed COM call says the broker's process is gone (ended, crashed, killed): its
// proxy is then dead for good, and the module must create a new broker for the next transfer.
#pragma once

#include <windows.h>

inline bool IsBrokerGoneResult(HRESULT hr) {
    switch (hr) {
        case RPC_E_DISCONNECTED:
        case RPC_E_SERVER_DIED:
        case RPC_E_SERVER_DIED_DNE:
        case CO_E_OBJNOTCONNECTED:
        case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
        case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE): return true;
        default: return false;
    }
}

// Removes a file the library would have removed through a broker whose process is gone. The
// broker's open handles went with its process, so this process can remove the file itself;
// where it may not (a folder only an elevated broker may write), the file stays as it would have.
inline BOOL DeleteFileLeftByGoneBroker(const char* pszPath) { return DeleteFileA(pszPath); }
