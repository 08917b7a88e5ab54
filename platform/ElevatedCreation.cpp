/*
 * Builds the elevation moniker's display name from the class id and binds it with CoGetObject,
 * passing the owner window and the local-server context in third-version bind options.
 */
#include <objbase.h>
#include <strsafe.h>

#include "platform/ElevationMoniker.h"
#include "platform/PlatformUtils.h"

// The build fails if the bind options do not have the 36-byte layout that the bind call reads.
static_assert(sizeof(BIND_OPTS3) == 36, "bind options of the third version");

HRESULT FormatElevationMoniker(REFCLSID rclsid, wchar_t* pszName, size_t cchName) {
    wchar_t clsid[50] = {};
    // A braced GUID string takes 39 wide characters including its terminator, so 50 is enough.
    StringFromGUID2(rclsid, clsid, 50);
    return StringCchPrintfW(pszName, cchName, L"Elevation:Administrator!new:%ls", clsid);
}

HRESULT CoCreateInstanceAsAdmin(HWND hwndOwner, REFCLSID rclsid, REFIID riid, void** ppv) {
    wchar_t name[MAX_PATH];
    const HRESULT hr = FormatElevationMoniker(rclsid, name, MAX_PATH);
    if (FAILED(hr)) return hr;
    // Windows asks for elevation over the owner window and starts the class's local server.
    BIND_OPTS3 options = {};
    // cbStruct tells COM which version of the options it receives; the hwnd field exists only from
    // the third version on.
    options.cbStruct = sizeof options;
    options.hwnd = hwndOwner;
    options.dwClassContext = CLSCTX_LOCAL_SERVER;
    return CoGetObject(name, &options, riid, ppv);
}
