/*
 * Lists strPath's directories below the drive, shallowest first, ending with strPath itself; a
 * path under three characters gives false.
 */
#include "transfer/DirectoryChain.h"

bool DirectoryChain(const CString& strPath, std::vector<CString>& chain) {
    chain.clear();
    if (strPath.GetLength() < 3) return false;
    CString path = strPath;
    if (path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);

    // The first backslash is the one after the drive.
    int pos = path.Find('\\');
    if (pos >= 0) {
        while ((pos = path.Find('\\', pos + 1)) >= 0) chain.push_back(path.Left(pos));
    }
    chain.push_back(path);
    return true;
}
