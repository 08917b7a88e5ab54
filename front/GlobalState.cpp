/*
 * Defines the shared library-wide variables; each starts null or empty.
 */
#include "front/GlobalState.h"

HWND g_hCallerWnd = nullptr;
MX_HANDLE g_hSecApi = nullptr;
MX_HANDLE g_hCms = nullptr;
CComRef<IFileBroker> g_pFileBroker;
CString g_strInitDownPath;
CString g_strSavedFileName;
CString g_strLastDownDir;
