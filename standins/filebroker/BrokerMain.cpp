// FileBroker.exe: the file broker's local server.
//   FileBroker.exe /RegServer     registers the class, the interface and the type library
//   FileBroker.exe /UnregServer   removes them
//   FileBroker.exe [-Embedding]   serves clients (COM starts it so) until the last one is gone
// Exit code 0 on success.
#include "BrokerRegistry.h"
#include "BrokerServer.h"
#include "framework/Owners.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace {

enum class EBrokerCommand { Serve, Register, Unregister, Unknown };

EBrokerCommand ParseCommand() {
    int nArgs = 0;
    LPWSTR* ppszArgs = CommandLineToArgvW(GetCommandLineW(), &nArgs);
    if (ppszArgs == nullptr) return EBrokerCommand::Unknown;
    EBrokerCommand command = EBrokerCommand::Serve;
    for (int i = 1; i < nArgs; ++i) {
        const wchar_t* pszArg = ppszArgs[i];
        if (pszArg[0] == L'/' || pszArg[0] == L'-') ++pszArg;
        if (lstrcmpiW(pszArg, L"RegServer") == 0)
            command = EBrokerCommand::Register;
        else if (lstrcmpiW(pszArg, L"UnregServer") == 0)
            command = EBrokerCommand::Unregister;
        else if (lstrcmpiW(pszArg, L"Embedding") != 0)
            command = EBrokerCommand::Unknown;
    }
    LocalFree(ppszArgs);
    return command;
}

int RunRegistration(HRESULT (*pfnRegistration)()) {
    const CComApartment com(COINIT_APARTMENTTHREADED);
    if (FAILED(com.Result())) return 1;
    return SUCCEEDED(pfnRegistration()) ? 0 : 1;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    switch (ParseCommand()) {
        case EBrokerCommand::Serve: return RunBrokerServer();
        case EBrokerCommand::Register: return RunRegistration(RegisterBrokerServer);
        case EBrokerCommand::Unregister: return RunRegistration(UnregisterBrokerServer);
        default: return 2;
    }
}
