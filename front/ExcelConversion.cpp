#include "front/ExcelConversion.h"

#include <windows.h>

#include "framework/Owners.h"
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
    const CLoadedLibrary converter("pemuMakeExcelFile.dll");
    const auto convert = converter.Function<ConvertToExcelFileFn>("ConvertToExcelFile");
    const auto lastError = converter.Function<GetLastErrorFn>("ME_GetLastError");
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
