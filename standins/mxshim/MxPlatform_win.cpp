// Windows side: the configuration sits beside mxshim.dll; code page conversion by the system.
#include "MxConfig.h"
#include "MxPlatform.h"

#include <windows.h>

#include <cstdlib>
#include <vector>

namespace mxshim {

// A non-empty environment variable wins. Otherwise the path is built from the folder of the module
// that contains this function, which is the DLL rather than the host program.
std::string LocateConfigFile(bool* pbExplicit) {
    const char* env = getenv(kConfigEnvVar);
    *pbExplicit = env && *env;
    if (*pbExplicit) return env;
    HMODULE hModule = nullptr;
    // UNCHANGED_REFCOUNT takes no reference, so no FreeLibrary is needed.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&LocateConfigFile, &hModule))
        return std::string();
    char path[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameA(hModule, path, MAX_PATH);
    // A result of MAX_PATH or more means the path was truncated, so no file is named.
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string dir(path, n);
    size_t slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + kConfigFileName;
}

bool Cp949ToUtf16le(const char* text, size_t len, std::string& out) {
    out.clear();
    if (len == 0) return true;
    // MB_ERR_INVALID_CHARS makes invalid CP949 return 0 here.
    int n = MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, text, (int)len, nullptr, 0);
    if (n <= 0) return false;
    std::vector<wchar_t> wide(n);
    MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, text, (int)len, wide.data(), n);
    // Each 16-bit unit goes out low byte first, so 'A' becomes 0x41 0x00.
    for (wchar_t c : wide) {
        out += (char)(c & 0xFF);
        out += (char)((c >> 8) & 0xFF);
    }
    return true;
}

}  // namespace mxshim
