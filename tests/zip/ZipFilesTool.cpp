// zip_files.exe SOURCE ARCHIVE [SOURCE ARCHIVE ...]: makes each archive with pemuMakeZipFile.dll,
// loaded and called the way the library does. Prints one line per archive ("ok" or the DLL's
// error text) and exits with the number of failures. Driven by check_archives.py.
#include "ZipLibrary.h"

#include <cstdio>

int main(int argc, char** argv) {
    ZipLibrary zip;
    if (!zip.Load()) {
        std::printf("pemuMakeZipFile.dll or its exports not found [%lu]\n", GetLastError());
        return 100;
    }
    int nFailures = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (zip.pfnMakeZip(argv[i], argv[i + 1])) {
            std::printf("ok %s\n", argv[i + 1]);
            continue;
        }
        char szError[256] = {};
        zip.pfnLastError(szError);
        std::printf("FAIL %s: %s\n", argv[i + 1], szError);
        ++nFailures;
    }
    return nFailures;
}
