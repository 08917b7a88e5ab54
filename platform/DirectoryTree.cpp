/*
 * Splits a path into its folder levels and walks them outermost first, creating each missing level
 * through the caller's callbacks.
 */
#include "platform/DirectoryTree.h"

#include "platform/PathText.h"

bool DirectoryChain(const CString& strPath, std::vector<CString>& chain) {
    chain.clear();
    if (strPath.GetLength() < 3) return false;
    const CString path = StripTrailingBackslash(strPath);

    // Levels end at the second and each further backslash; the first ends the drive.
    int pos = path.Find('\\');
    // A path with no backslash at all lists only itself.
    if (pos >= 0) {
        while ((pos = path.Find('\\', pos + 1)) >= 0) chain.push_back(path.Left(pos));
    }
    chain.push_back(path);
    return true;
}

bool CreateMissingLevels(const CString& strPath, const DirectoryTest& exists, const DirectoryTest& create) {
    std::vector<CString> chain;
    if (!DirectoryChain(strPath, chain)) return false;
    for (const CString& dir : chain) {
        // create() runs only for a level that exists() denies, so a level that is already there is
        // never made again.
        if (!exists(dir) && !create(dir)) return false;
    }
    return true;
}
