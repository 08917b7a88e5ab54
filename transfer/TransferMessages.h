// Window messages between the transfer dialogs and their threads.
#pragma once

#include <windows.h>

// wParam 0: finished or stopped; 1: failed, with the text stored in m_strError.
constexpr UINT WM_TRANSFER_DONE = WM_APP + 1;
// The waiting thread has finished its timed bar.
constexpr UINT WM_WAIT_DONE = WM_APP + 2;
// The waiting thread moves the bar; parameters per dialog.
constexpr UINT WM_WAIT_PROGRESS = WM_APP + 3;
