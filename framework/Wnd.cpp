/*
 * Holds the wrapper calls that take more than one step: reading window text, reading a progress
 * range and opening an AVI resource.
 */
#include "framework/Wnd.h"

#include "framework/Module.h"

CString CWnd::GetWindowText() const {
    CString s;
    const int n = ::GetWindowTextLengthA(m_hWnd);
    if (n > 0) {
        // Passes n + 1 to leave room for the terminator, then trims to the count actually copied.
        const int got = ::GetWindowTextA(m_hWnd, s.GetBuffer(n + 1), n + 1);
        s.ReleaseBuffer(got);
    }
    return s;
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range = {};
    SendMessage(PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

BOOL CAnimateCtrl::Open(UINT nID) {
    return BOOL(SendMessage(ACM_OPENA, reinterpret_cast<WPARAM>(AfxGetResourceHandle()),
                            reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(nID))));
}
