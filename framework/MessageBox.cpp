/*
 * Shows the text, null as empty, captioned with AfxGetAppName.
 */
#include "framework/MessageBox.h"

#include "framework/Module.h"

int AfxMessageBox(const char* lpszText, UINT nType) {
    return MessageBoxA(GetActiveWindow(), lpszText ? lpszText : "", AfxGetAppName(), nType);
}
