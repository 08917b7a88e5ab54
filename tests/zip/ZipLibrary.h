// pemuMakeZipFile.dll loaded and its two exports found by their plain names, as the library
// binds to it. The DLL sits beside the test programs in the bin folder.
#pragma once

#include "standins/zip/pemuMakeZipFile.h"

#include <windows.h>

struct ZipLibrary {
    MzMakeZipFileProc pfnMakeZip = nullptr;
    MzGetLastErrorProc pfnLastError = nullptr;

    // False when the DLL or one of the exports is missing. The DLL stays loaded for the process.
    bool Load() {
        HMODULE hModule = LoadLibraryA("pemuMakeZipFile.dll");
        if (hModule == nullptr) return false;
        pfnMakeZip =
            reinterpret_cast<MzMakeZipFileProc>(reinterpret_cast<void*>(GetProcAddress(hModule, "MZ_MakeZipFile")));
        pfnLastError =
            reinterpret_cast<MzGetLastErrorProc>(reinterpret_cast<void*>(GetProcAddress(hModule, "MZ_GetLastError")));
        return pfnMakeZip != nullptr && pfnLastError != nullptr;
    }
};
