#include "platform/PathMacros.h"

namespace {

struct MacroName {
    PathMacro macro;
    const char* text;
};

// Searched in this order; the first one present wins, wherever it stands. "{" is never a CP949
// trail byte, so a byte search cannot match across a double-byte character.
const MacroName kMacros[] = {
    {PathMacro::Windows, "{WINDOWS}"},
    {PathMacro::WindowsTemp, "{WINDOWSTEMP}"},
    {PathMacro::System, "{SYSTEM}"},
    {PathMacro::Program, "{PROGRAM}"},
};

}  // namespace

CString SpliceFirstPathMacro(const CString& strPath, const std::function<CString(PathMacro)>& baseOf) {
    for (const MacroName& m : kMacros) {
        const int pos = strPath.Find(m.text);
        if (pos < 0) continue;
        return baseOf(m.macro) + strPath.Mid(pos + CString(m.text).GetLength());
    }
    return strPath;
}
