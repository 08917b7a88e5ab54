// The module's file broker: created by the first download or upload of the process (elevated on
// Windows NT 6), then kept in g_pFileBroker until the module's final release. Runs on the host's
// calling thread; the transfer workers get marshalled copies.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// Makes sure g_pFileBroker holds the broker; on failure shows why (owned by the caller window).
BOOL AcquireFileBroker();
// Releases the broker; always TRUE.
BOOL ReleaseFileBroker();
// Asks the broker to delete a file; FALSE when it declines. When the broker's process has died,
// the file is deleted here instead.
BOOL BrokerDeleteFile(const CString& strPath);
// The folder in which an upload's zip archive is built, with a trailing backslash.
BOOL GetZipSaveDir(CString& strDir);
