// The library's one operation: a new archive holding one file.
#pragma once

#include <string>

// Compresses the file at pszSource into an archive at pszArchive (replacing a file of that name)
// with one entry named after the source's file name. False on failure, with the reason in
// strError; the archive of a failed call is removed.
bool MakeZipFile(const char* pszSource, const char* pszArchive, std::string& strError);
