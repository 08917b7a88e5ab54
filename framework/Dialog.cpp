/*
 * Runs a resource-template dialog through DialogBoxParamA with the CDialog object in lParam;
 * DialogProc stores it in the window's DWLP_USER slot at WM_INITDIALOG and routes later messages
 * to OnOK, OnCancel or OnWndMsg. OnInitDialog binds the controls through UpdateData and
 * DoDataExchange.
 */
#include "framework/Dialog.h"

#include "framework/Module.h"

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Already bound controls are left alone, so a second UpdateData does not rebind them.
    if (!rControl.m_hWnd) rControl.m_hWnd = pDX->m_pDlgWnd->GetDlgItem(nIDC);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
    // Without a parent the dialog is owned by the calling thread's active window, so that it
    // stays in front of the host and disables it while it runs.
    HWND hOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : GetActiveWindow();
    return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate), hOwner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

bool CDialog::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

INT_PTR CALLBACK CDialog::DialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* self;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrA(hDlg, DWLP_USER, lParam);
        self->m_hWnd = hDlg;
        return self->OnInitDialog();
    }
    self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hDlg, DWLP_USER));
    // Messages that come before WM_INITDIALOG, or after WM_NCDESTROY cleared the slot, find no
    // object and get default processing.
    if (!self) return FALSE;

    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK) {
            self->OnOK();
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            self->OnCancel();
            return TRUE;
        }
    }

    LRESULT result = 0;
    const bool handled = self->OnWndMsg(message, wParam, lParam, &result);
    if (message == WM_NCDESTROY) {
        // Cleared after OnWndMsg has seen the message, so nothing later reaches the object through
        // a window that is gone.
        SetWindowLongPtrA(hDlg, DWLP_USER, 0);
        self->m_hWnd = nullptr;
    }
    if (!handled) return FALSE;
    // A dialog procedure returns only TRUE or FALSE, so the message's own result goes through
    // DWLP_MSGRESULT.
    SetWindowLongPtrA(hDlg, DWLP_MSGRESULT, result);
    return TRUE;
}
