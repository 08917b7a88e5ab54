#include "platform/PlatformUtils.h"

static_assert(sizeof(OSVERSIONINFOA) == 148, "basic version structure");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "extended version structure");

BOOL IsWin2000OrLater() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return FALSE;
    // 4.90 is Windows Me.
    const bool later = version.dwMajorVersion >= 5 || (version.dwMajorVersion == 4 && version.dwMinorVersion >= 90);
    return later ? TRUE : FALSE;
}

BOOL IsWindowsNT6() {
    OSVERSIONINFOEXA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    OSVERSIONINFOA* basic = reinterpret_cast<OSVERSIONINFOA*>(&version);
    if (!GetVersionExA(basic)) {
        // Windows before NT 4 SP6 knows only the basic structure.
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
        if (!GetVersionExA(basic)) {
            MessageBoxA(nullptr, "운영체제 버전 획득 실패", "오류", MB_OK | MB_ICONWARNING);
            return FALSE;
        }
    }
    // Exactly 6: a later Windows that admits to its real number is not treated as Vista's family.
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6 ? TRUE : FALSE;
}
