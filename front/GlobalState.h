// Library-wide variables, shared by the exports, the transfer dialogs and the utilities for the
// life of the process. Written and read on the host's calling thread without locks, except
// g_hCms, which is written once at load and afterwards only read (also by transfer workers).
#pragma once

#include <windows.h>

#include "FileBroker.h"
#include "framework/CString.h"
#include "framework/Owners.h"
#include "mxshim.h"

// Owner of every message box the exports show; set by XF_SetCallerHwnd, never tested.
extern HWND g_hCallerWnd;
// Security module API context and CMS handle from the load hook; null when start-up failed
// (calls then pass the null handle on and report the module's failure).
extern MX_HANDLE g_hSecApi;
extern MX_HANDLE g_hCms;
// The file broker, created by the first download or upload that acquires it.
extern CComRef<IFileBroker> g_pFileBroker;
// The host's folder for the next download only (macros expanded), or empty.
extern CString g_strInitDownPath;
// Full path of the file the last download stored, or empty.
extern CString g_strSavedFileName;
// Folder (with a trailing backslash) of the last stored download, or empty.
extern CString g_strLastDownDir;
