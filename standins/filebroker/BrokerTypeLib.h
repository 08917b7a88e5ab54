// The broker's type library, embedded in its own exe as TYPELIB resource 1.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

// Full path of the running exe.
std::wstring BrokerModulePath();
HRESULT LoadBrokerTypeLib(ITypeLib** ppTypeLib);
// The type information of IFileBroker, for the IDispatch half of the interface.
HRESULT LoadBrokerTypeInfo(ITypeInfo** ppTypeInfo);
