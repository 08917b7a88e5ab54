// Thin window wrappers: a window handle and the calls the dialogs make on it. They do not own
// the window; the dialog manager creates and destroys the controls of a template.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/CString.h"

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    void SetWindowText(const char* lpszText) { ::SetWindowTextA(m_hWnd, lpszText ? lpszText : ""); }
    CString GetWindowText() const;
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::PostMessageA(m_hWnd, message, wParam, lParam);
    }
    HWND GetDlgItem(int nID) const { return ::GetDlgItem(m_hWnd, nID); }

    HWND m_hWnd = nullptr;
};

class CStatic : public CWnd {};

class CProgressCtrl : public CWnd {
public:
    void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, WPARAM(nLower), LPARAM(nUpper)); }
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos) { return int(SendMessage(PBM_SETPOS, WPARAM(nPos))); }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
};

class CAnimateCtrl : public CWnd {
public:
    // Opens an "AVI" resource of the current resource module.
    BOOL Open(UINT nID);
    BOOL Play(UINT nFrom, UINT nTo, UINT nRep) {
        return BOOL(SendMessage(ACM_PLAY, WPARAM(nRep), MAKELPARAM(nFrom, nTo)));
    }
    BOOL Stop() { return BOOL(SendMessage(ACM_STOP)); }
    BOOL Close() { return BOOL(SendMessage(ACM_OPENA, 0, 0)); }
};
