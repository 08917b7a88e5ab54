/*
 * Decodes Base64 text for the library, showing a message box and returning an empty string when
 * decoding fails.
 */
#include <windows.h>

#include "framework/MessageBox.h"
#include "transfer/Base64.h"

CString Base64DecodeText(const char* pszText) {
    CString result;
    if (!TryBase64DecodeText(pszText, result)) {
        AfxMessageBox("Base64 Decode Error.", MB_OK);
        return CString();
    }
    return result;
}
