// The finished workbook file written through the caller's file broker.
#pragma once

#include "FileBroker.h"
#include "framework/Owners.h"

#include <string>

// Each broker call is a round trip to the broker's process (about 1.2 ms), so the file goes in
// pieces of this size: a few dozen calls for a large workbook instead of thousands.
constexpr ULONG kBrokerPieceBytes = 64 * 1024;

// Opens pszPath through the broker, writes the nSize bytes of pBytes and closes it. A refusal
// (S_FALSE) or a COM failure at any step makes it false with the reason (CP949); a file that
// had been opened is then closed and deleted, as far as the broker lets it.
bool WriteThroughBroker(IFileBroker* pBroker, const char* pszPath, ILockBytes* pBytes, ULONGLONG nSize,
                        std::string* pError);
