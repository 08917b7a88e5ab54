#include <io.h>

#include "platform/DirectoryTree.h"
#include "platform/PlatformUtils.h"

BOOL CreateDirectoryTree(const CString& strPath) {
    // Refused whole rather than failing part way, after some of its levels were made.
    if (!FitsPathBuffer(strPath)) return FALSE;
    // Any name counts as existing, a file too: the next level then fails to be made.
    const auto exists = [](const CString& dir) { return _access(dir, 0) == 0; };
    const auto create = [](const CString& dir) { return CreateDirectoryA(dir, nullptr) != FALSE; };
    return CreateMissingLevels(strPath, exists, create) ? TRUE : FALSE;
}
