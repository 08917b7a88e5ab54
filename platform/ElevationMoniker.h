// The display name of the administrator elevation moniker for a class.
#pragma once

#include <windows.h>

#include <cstddef>

// "Elevation:Administrator!new:{clsid}" into pszName; the formatting's failure result when it
// does not fit cchName wide characters.
HRESULT FormatElevationMoniker(REFCLSID rclsid, wchar_t* pszName, size_t cchName);
