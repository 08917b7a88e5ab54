// Registration of the broker as a local server in HKLM\Software\Classes: the class with its
// LocalServer32 command, and (through RegisterTypeLib) the type library and the interface, whose
// ProxyStubClsid32 is the automation marshaller.
#pragma once

#include <windows.h>

HRESULT RegisterBrokerServer();
// Removes what RegisterBrokerServer wrote; S_OK also when nothing was registered.
HRESULT UnregisterBrokerServer();
