/*
 * sample_host.c - the smallest host of Varnex.dll: downloads one file and prints where the
 * library stored it.
 *
 *   sample_host URL FILE_NAME [SAVE_MODE]
 *
 * SAVE_MODE defaults to 11 (the library's work folder, no question asked). Exit code 0 when the
 * file was stored, 1 when the download failed or was cancelled, 2 for wrong arguments.
 *
 * Built against Varnex.h and the import library; Varnex.dll, mxshim.dll (with its
 * configuration) and pemuMakeZipFile.dll must sit beside the program, and the file broker must
 * be registered.
 */
#include <stdio.h>
#include <stdlib.h>

#include <windows.h>

#include "Varnex.h"

/* The library's boxes need an owner. A real host passes its main window; this console
 * program makes a hidden one on the thread that will call the exports. */
static HWND CreateOwnerWindow(void) {
    return CreateWindowExA(0, "STATIC", "Varnex sample host", WS_POPUP, 0, 0, 0, 0, NULL, NULL, GetModuleHandleA(NULL),
                           NULL);
}

int main(int argc, char** argv) {
    char saved[XF_PATH_BUFFER_SIZE];
    HWND owner;
    int mode = XF_SAVE_WORK_FOLDER;
    int stored;

    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: sample_host URL FILE_NAME [SAVE_MODE]\n");
        return 2;
    }
    if (argc == 4) mode = atoi(argv[3]);

    owner = CreateOwnerWindow();
    XF_SetCallerHwnd(owner);

    /* Blocks in the download dialog until the transfer has ended. Every failure has been
     * shown to the user by the time it returns 0. */
    stored = XF_getRemoteFileByLine(argv[1], argv[2], "", mode, XF_WAIT_DEFAULT, XF_LINE_END_LF);
    printf("result: %d\n", stored);
    if (!stored || XF_GetSavedFileName(saved) == 0) {
        if (owner) DestroyWindow(owner);
        return 1;
    }
    printf("saved: %s\n", saved);
    if (owner) DestroyWindow(owner);
    return 0;
}
