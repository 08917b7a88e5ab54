/*
 * exchange_host.c - a small host that runs one download or one upload through Varnex.dll and
 * answers the library's message boxes with OK, so that it runs without a person. It is what
 * scripts/record-exchanges.sh drives to record real exchanges with the reference service.
 *
 *   exchange_host download URL FILE_NAME [LINE_END]      save mode 11 (the work folder)
 *   exchange_host upload PATH URL COMPRESS HEAD TAIL
 *
 * Prints "result: N", "saved: PATH" after a stored download, and "box: [CAPTION] TEXT" for each
 * box it answered (CP949, as the library shows them). Exit code 0 when the export returned 1.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "Varnex.h"

/* The download and upload dialogs have a progress bar with this id; message boxes do not. */
#define TRANSFER_PROGRESS_ID 201

static volatile LONG g_stop = 0;
/* Boxes already answered: a box stays until its OK has arrived, and must be told once. */
static HWND g_answered[64];
static int g_nAnswered = 0;

static BOOL Answered(HWND hWnd)
{
    int i;
    for (i = 0; i < g_nAnswered; ++i)
        if (g_answered[i] == hWnd) return TRUE;
    if (g_nAnswered < (int)(sizeof g_answered / sizeof g_answered[0])) g_answered[g_nAnswered++] = hWnd;
    return FALSE;
}

static BOOL CALLBACK AnswerBox(HWND hWnd, LPARAM lParam)
{
    char cls[16], caption[256], text[1024];
    DWORD pid = 0;
    (void)lParam;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid != GetCurrentProcessId() || !IsWindowVisible(hWnd)) return TRUE;
    if (!GetClassNameA(hWnd, cls, sizeof cls) || strcmp(cls, "#32770") != 0) return TRUE;
    if (GetDlgItem(hWnd, TRANSFER_PROGRESS_ID) || Answered(hWnd)) return TRUE;
    GetWindowTextA(hWnd, caption, sizeof caption);
    if (!GetDlgItemTextA(hWnd, 0xFFFF, text, sizeof text)) text[0] = '\0';
    printf("box: [%s] %s\n", caption, text);
    fflush(stdout);
    PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

/* Looks for new boxes until the export has returned (it returns only once its boxes are gone). */
static DWORD WINAPI WatchBoxes(LPVOID unused)
{
    (void)unused;
    while (!g_stop) {
        EnumWindows(AnswerBox, 0);
        Sleep(50);
    }
    return 0;
}

static int Usage(void)
{
    fprintf(stderr, "usage: exchange_host download URL FILE_NAME [LINE_END]\n"
                    "       exchange_host upload PATH URL COMPRESS HEAD TAIL\n");
    return 2;
}

int main(int argc, char** argv)
{
    HWND owner;
    HANDLE watcher;
    int result;
    char saved[XF_PATH_BUFFER_SIZE];

    if (argc < 2) return Usage();
    if (strcmp(argv[1], "download") == 0 ? (argc != 4 && argc != 5) : (strcmp(argv[1], "upload") != 0 || argc != 7))
        return Usage();

    owner = CreateWindowExA(0, "STATIC", "exchange host", WS_POPUP, 0, 0, 0, 0, NULL, NULL, GetModuleHandleA(NULL), NULL);
    XF_SetCallerHwnd(owner);
    watcher = CreateThread(NULL, 0, WatchBoxes, NULL, 0, NULL);

    if (argv[1][0] == 'd') {
        result = XF_getRemoteFileByLine(argv[2], argv[3], "", XF_SAVE_WORK_FOLDER, XF_WAIT_DEFAULT,
                                        argc == 5 ? argv[4] : NULL);
    } else {
        result = XF_SendEncFile(argv[2], argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
    }

    g_stop = 1;
    if (watcher) {
        WaitForSingleObject(watcher, INFINITE);
        CloseHandle(watcher);
    }
    printf("result: %d\n", result);
    if (argv[1][0] == 'd' && XF_GetSavedFileName(saved) > 0) printf("saved: %s\n", saved);
    if (owner) DestroyWindow(owner);
    return result == 1 ? 0 : 1;
}
