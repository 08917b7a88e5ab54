/*
 * Records the host's window, which then owns the library's message boxes.
 */
#include "front/GlobalState.h"
#include "front/VarnexExports.h"

HWND XF_SetCallerHwnd(HWND hWnd) {
    g_hCallerWnd = hWnd;
    return hWnd;
}
