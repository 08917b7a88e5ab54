/*
 * Expands environment references into a path buffer and maps each folder macro to a Windows folder
 * for SpliceFirstPathMacro.
 */
#include "platform/PathMacros.h"
#include "platform/PlatformUtils.h"

CString ExpandEnvString(const CString& strText) {
    CString expanded;
    // The count includes the terminator; more than the buffer means the text did not fit.
    const DWORD n = ExpandEnvironmentStringsA(strText, expanded.GetBuffer(kPathBufferBytes), kPathBufferBytes);
    // n == 0 is a failed call. Text that expands to 300 bytes reports 301, which is more than 260,
    // so the result is empty.
    if (n == 0 || n > DWORD(kPathBufferBytes)) return CString();
    expanded.ReleaseBuffer(-1);
    return expanded;
}

CString ExpandPathMacros(const CString& strPath) {
    return SpliceFirstPathMacro(strPath, [](PathMacro macro) -> CString {
        switch (macro) {
            case PathMacro::Windows: return GetWindowsDir();
            // GetTempRootDir ends in a backslash. Stripping it makes every base end without one,
            // so the text after the macro supplies the separator.
            case PathMacro::WindowsTemp: return StripTrailingBackslash(GetTempRootDir());
            case PathMacro::System: return GetSystemDir();
            case PathMacro::Program: return ExpandEnvString("%ProgramFiles%");
        }
        // Reached only for a value outside the four enumerators.
        return CString();
    });
}
