/*
 * Runs a probe dialog modally to test the dialog framework. OnInitDialog fills the two bound
 * controls and posts an application message to itself. When that message arrives, the handler
 * records what the controls show and, unless told not to, ends the dialog with the message's
 * wParam as the DoModal result. Other tests close it through Cancel or Escape instead, or give it
 * an id with no template.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/Dialog.h"
#include "resources/resource.h"
#include "tests/support/BoxWatcher.h"

namespace {

constexpr UINT WM_TEST_PING = WM_APP + 40;

// A dialog on the download template that binds two controls and ends itself from an
// application message, the way the transfer dialogs are driven.
class CProbeDialog : public CDialog {
public:
    CProbeDialog() : CDialog(IDD_DOWNLOAD) {}

    // When false, the ping only records the controls' state and leaves the dialog open until
    // something else ends it.
    bool m_bEndOnPing = true;
    CString m_strStatusSeen;
    int m_nProgressSeen = -1;
    int m_nCancels = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_STATUS_TEXT, m_ctlStatus);
        DDX_Control(pDX, IDC_PROGRESS, m_ctlProgress);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_ctlStatus.SetWindowText("요청하신 파일을 작성중입니다...");
        m_ctlProgress.SetRange32(0, 1000);
        m_ctlProgress.SetPos(250);
        // Posted rather than sent, so it is handled by the modal loop after initialisation
        // returns; the 7 becomes DoModal's result.
        PostMessage(WM_TEST_PING, 7);
        return TRUE;
    }
    void OnCancel() override {
        ++m_nCancels;
        CDialog::OnCancel();
    }
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_TEST_PING) {
            m_strStatusSeen = m_ctlStatus.GetWindowText();
            m_nProgressSeen = m_ctlProgress.GetPos();
            if (m_bEndOnPing) EndDialog(int(wParam));
            *pResult = 0;
            return true;
        }
        return CDialog::OnWndMsg(message, wParam, lParam, pResult);
    }

private:
    CStatic m_ctlStatus;
    CProgressCtrl m_ctlProgress;
};

}  // namespace

TEST(Dialog, RunsTheTemplateBindsControlsAndEndsWithTheGivenResult) {
    CProbeDialog dlg;
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.m_strStatusSeen, "요청하신 파일을 작성중입니다...");
    EXPECT_EQ(dlg.m_nProgressSeen, 250);
    // Once DoModal returns, the window is destroyed and the handle cleared.
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST(Dialog, CancelButtonAndEscapeGoThroughOnCancel) {
    for (const bool escape : {false, true}) {
        BoxWatcher watcher;
        watcher.OnWindow(WindowWithCaption(L"파일 암호화 다운로드"), [escape](HWND dlg) {
            if (escape) {
                // The dialog manager turns Esc into IDCANCEL.
                PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            } else {
                ClickButton(dlg, IDCANCEL);
            }
        });
        CProbeDialog dlg;
        // With the ping not ending it, only the watcher's Cancel click or posted IDCANCEL can
        // close the dialog.
        dlg.m_bEndOnPing = false;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_nCancels, 1);
        EXPECT_EQ(watcher.Windows().size(), 1u) << watcher.Describe();
    }
}

TEST(Dialog, MissingTemplateFails) {
    class CNoTemplate : public CDialog {
    public:
        CNoTemplate() : CDialog(4242) {}
    } dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
}
