#include "front/ExcelConversion.h"

#include <windows.h>

#include "front/GlobalState.h"

namespace {

// The converter's exports: C names, the caller removes the arguments.
using ConvertToExcelFileFn = int(__cdecl*)(IUnknown*, const char*, const char*);
using GetLastErrorFn = void(__cdecl*)(char*);

constexpr int kErrorBufferSize = 256;

}  // namespace

bool ConvertTextToExcel(const CString& strTextPath, const CString& strExcelPath, CString& strError) {
    // Loaded when a conversion is asked for, so that the library itself loads and downloads
    // without it; a missing converter fails the conversion with a text of its own.
    struct CLibrary {
        HMODULE h = LoadLibraryA("pemuMakeExcelFile.dll");
        ~CLibrary() {
            if (h) FreeLibrary(h);
        }
    } converter;
    const auto convert =
        converter.h ? reinterpret_cast<ConvertToExcelFileFn>(reinterpret_cast<void*>(GetProcAddress(converter.h, "ConvertToExcelFile"))) : nullptr;
    const auto lastError =
        converter.h ? reinterpret_cast<GetLastErrorFn>(reinterpret_cast<void*>(GetProcAddress(converter.h, "ME_GetLastError"))) : nullptr;
    if (!convert || !lastError) {
        strError = "pemuMakeExcelFile.dll 을 불러올 수 없습니다.";
        return false;
    }
    if (convert(g_pFileBroker, strTextPath, strExcelPath) == 1) return true;
    char buffer[kErrorBufferSize] = {};
    lastError(buffer);
    buffer[kErrorBufferSize - 1] = '\0';
    strError = buffer;
    return false;
}
