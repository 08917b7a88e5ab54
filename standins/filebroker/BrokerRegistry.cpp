/*
 * Writes and removes the HKLM registry entries that let COM start the broker exe as a local
 * server. Small helpers turn GUIDs into braced text, build the class and interface key paths, and
 * create, set or delete keys. RegisterBrokerServer writes the class key, its LocalServer32 command
 * and its TypeLib link, then registers the type library embedded in the exe.
 * UnregisterBrokerServer unregisters the type library, then deletes the interface, type library
 * and class trees in that order, stopping at the first delete that fails.
 */
#include "BrokerRegistry.h"

#include "BrokerTypeLib.h"
#include "FileBroker.h"

#include "framework/Owners.h"

#include <string>

namespace {

std::wstring GuidText(REFGUID guid) {
    // 40 wide characters hold the 38-character braced form that StringFromGUID2 writes, plus its
    // NUL.
    wchar_t szGuid[40] = {};
    StringFromGUID2(guid, szGuid, 40);
    return szGuid;
}

std::wstring ClassKeyPath() { return L"Software\\Classes\\CLSID\\" + GuidText(CLSID_FileBroker); }

std::wstring InterfaceKeyPath() { return L"Software\\Classes\\Interface\\" + GuidText(IID_IFileBroker); }

LSTATUS SetKeyValue(const std::wstring& strKey, const wchar_t* pszName, const std::wstring& strValue) {
    HKEY hKey = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, strKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &hKey, nullptr);
    if (status != ERROR_SUCCESS) return status;
    status = RegSetValueExW(hKey, pszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(strValue.c_str()),
                            static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
    return status;
}

LSTATUS DeleteKeyTree(const std::wstring& strKey) {
    const LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, strKey.c_str());
    // A tree that is already gone counts as removed, which is why unregistering twice still
    // returns S_OK.
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}

}  // namespace

HRESULT RegisterBrokerServer() {
    const std::wstring strExe = BrokerModulePath();
    if (strExe.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const std::wstring strClassKey = ClassKeyPath();
    LSTATUS status = SetKeyValue(strClassKey, nullptr, L"File broker");
    if (status == ERROR_SUCCESS)
        status = SetKeyValue(strClassKey + L"\\LocalServer32", nullptr, L"\"" + strExe + L"\"");
    if (status == ERROR_SUCCESS)
        status = SetKeyValue(strClassKey + L"\\TypeLib", nullptr, GuidText(LIBID_FileBrokerLib));
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(status);

    CComRef<ITypeLib> pTypeLib;
    HRESULT hr = LoadBrokerTypeLib(&pTypeLib);
    // The exe's own path is given as the library's location, because the type library is embedded
    // in the exe.
    if (SUCCEEDED(hr)) hr = RegisterTypeLib(pTypeLib.Get(), const_cast<OLECHAR*>(strExe.c_str()), nullptr);
    return hr;
}

HRESULT UnregisterBrokerServer() {
    // The type library may be registered from another build; remove the keys either way.
    UnRegisterTypeLib(LIBID_FileBrokerLib, 1, 0, LANG_NEUTRAL, SYS_WIN32);
    // Each later delete runs only while the earlier ones succeeded, and HRESULT_FROM_WIN32 of
    // ERROR_SUCCESS is S_OK.
    LSTATUS status = DeleteKeyTree(InterfaceKeyPath());
    if (status == ERROR_SUCCESS)
        status = DeleteKeyTree(L"Software\\Classes\\TypeLib\\" + GuidText(LIBID_FileBrokerLib));
    if (status == ERROR_SUCCESS) status = DeleteKeyTree(ClassKeyPath());
    return HRESULT_FROM_WIN32(status);
}
