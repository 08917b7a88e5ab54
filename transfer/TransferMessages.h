// Window messages between the transfer dialogs and their threads.
#pragma once

#include <windows.h>

// wParam 0: finished or stopped; 1: failed, with the text stored in m_strError.
constexpr UINT WM_TRANSFER_DONE = WM_APP + 1;
// The waiting thread has finished its timed bar.
constexpr UINT WM_WAIT_DONE = WM_APP + 2;
// The waiting thread moves the bar; parameters per dialog.
constexpr UINT WM_WAIT_PROGRESS = WM_APP + 3;
// The newest percentage for the caption and the newest bar positions, set by the dialog's
// thread (see CLatestValueMessage).
constexpr UINT WM_PERCENT_CAPTION = WM_APP + 4;
constexpr UINT WM_BAR_POS = WM_APP + 5;
constexpr UINT WM_TOTAL_BAR_POS = WM_APP + 6;  // the upload's overall bar
