// Fixed folder names of the library, defined once for all its parts.
#pragma once

#include "framework/CString.h"

// Subfolder of the Windows folder that holds the work folder.
extern const CString g_strTempDirName;  // "Temp"
// The work folder inside it.
extern const CString g_strWorkDirName;  // "tavel_temp"
// Download folder when the host has set none; ends with a backslash.
extern const CString g_strDefaultDownDir;  // "C:\pemu_client\rcv\"
