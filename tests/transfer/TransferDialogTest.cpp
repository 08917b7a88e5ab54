// The transfer dialog's life: how the worker's end, a failure, a bad URL and a cancel turn into
// the dialog's result and the boxes the user sees.
#include <gtest/gtest.h>

#include <windows.h>

#include "host/support/LibraryDialogs.h"
#include "tests/support/BoxWatcher.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

// Blocks the worker until the dialog thread has handled everything sent before.
void SyncWithDialog(CProbeTransferDlg& dlg) { SendMessageA(dlg.m_hWnd, WM_NULL, 0, 0); }

void WaitForAbort(CProbeTransferDlg& dlg) {
    for (int i = 0; i < 1000 && !dlg.m_bAbort; ++i) Sleep(10);
}

}  // namespace

TEST(TransferDialog, WorkerSuccessEndsWithOkAndNoBox) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    dlg.m_body = [](CProbeTransferDlg& d) { d.PostTransferDone(0); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}

TEST(TransferDialog, WorkerFailureShowsTheStoredTextAndCancels) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    dlg.m_body = [](CProbeTransferDlg& d) {
        // A code of 0 takes the thread's last error.
        SetLastError(12029);
        d.FailWithCode(8, 0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
    EXPECT_EQ(boxes[0].text, L"서버에 연결하지 못했습니다. [12029]");
    EXPECT_EQ(boxes[0].caption, L"에러");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
}

TEST(TransferDialog, FailWithCodeFormatsSignedDecimal) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    dlg.m_body = [](CProbeTransferDlg& d) { d.FailWithCode(204, DWORD(-2)); };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(watcher.Boxes().size(), 1u) << watcher.Describe();
    EXPECT_EQ(watcher.Boxes()[0].text, L"파일 다운로드를 시도중에 에러가 발생하였습니다, Error:-2");
}

TEST(TransferDialog, UnparsableUrlIsShownOnceAndCancels) {
    for (const char* url : {"", "http://:80/x", "   "}) {
        BoxWatcher watcher;
        CProbeTransferDlg dlg;
        dlg.m_strURL = url;
        BOOL parsed = TRUE;
        dlg.m_body = [&](CProbeTransferDlg& d) { parsed = d.ParseUrl(); };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << url;
        EXPECT_FALSE(parsed);
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << url << "\n" << watcher.Describe();
        EXPECT_EQ(boxes[0].text, L"잘못된 요청 URL입니다.");
        EXPECT_EQ(boxes[0].caption, L"에러");
        EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    }
}

TEST(TransferDialog, SchemelessUrlGetsHttpInFront) {
    CProbeTransferDlg dlg;
    dlg.m_strURL = "files.example:8080/get?id=7";
    dlg.m_body = [](CProbeTransferDlg& d) { d.PostTransferDone(d.ParseUrl() ? 0 : 1); };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strURL, "http://files.example:8080/get?id=7");
    EXPECT_EQ(dlg.m_strServer, "files.example");
    EXPECT_EQ(dlg.m_strObject, "/get?id=7");
    EXPECT_EQ(dlg.m_nPort, 8080);
}

// Cancel button, Esc and the close box all cancel: the button is disabled at once, and the
// dialog ends with IDCANCEL without a box once the worker reports, even with an error stored.
TEST(TransferDialog, CancelDisablesTheButtonAndEndsSilently) {
    enum class How { Button, Escape, CloseBox };
    for (How how : {How::Button, How::Escape, How::CloseBox}) {
        BoxWatcher watcher;
        watcher.OnWindow(IsTransferDialog, [how](HWND h) {
            switch (how) {
                case How::Button: ClickButton(h, IDCANCEL); break;
                case How::Escape: PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0); break;
                case How::CloseBox: PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            }
        });
        CProbeTransferDlg dlg;
        BOOL cancelEnabledAfterCancel = TRUE;
        dlg.m_body = [&](CProbeTransferDlg& d) {
            WaitForAbort(d);
            SyncWithDialog(d);
            cancelEnabledAfterCancel = IsWindowEnabled(GetDlgItem(d.m_hWnd, IDCANCEL));
            d.Fail(8);  // an error stored on the way out stays unseen
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << int(how);
        EXPECT_TRUE(dlg.m_bAbort);
        EXPECT_FALSE(cancelEnabledAfterCancel) << int(how);
        EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
    }
}

TEST(TransferDialog, SuccessAfterCancelStillCancels) {
    BoxWatcher watcher;
    watcher.OnWindow(IsTransferDialog, [](HWND h) { ClickButton(h, IDCANCEL); });
    CProbeTransferDlg dlg;
    dlg.m_body = [](CProbeTransferDlg& d) {
        WaitForAbort(d);
        d.PostTransferDone(0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}

// Two failures reported in a row: the second end message arrives while the first one's box
// runs its own message loop. One box, with the first text, and the text is never rewritten.
TEST(TransferDialog, OnlyTheFirstEndMessageCounts) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    dlg.m_body = [](CProbeTransferDlg& d) {
        d.FailWithCode(8, 1);
        d.FailWithCode(204, 2);
        d.Fail(226);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
    EXPECT_EQ(boxes[0].text, L"서버에 연결하지 못했습니다. [1]");
    EXPECT_EQ(dlg.m_strError, "서버에 연결하지 못했습니다. [1]");
}

// A worker that still sends to the dialog after its end message (a status text, a box the dialog
// owns) while the dialog thread joins it in OnDestroy: the join must serve the send, and the
// dialog closes.
TEST(TransferDialog, JoinServesMessagesSentByTheThreadItWaitsFor) {
    CProbeTransferDlg dlg;
    HANDLE joining = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    dlg.m_onJoin = [&] { SetEvent(joining); };
    LRESULT sent = 0;
    DWORD_PTR answer = 0;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        d.PostTransferDone(0);
        ASSERT_EQ(WaitForSingleObject(joining, 30000), WAIT_OBJECT_0);
        sent = SendMessageTimeoutA(d.m_hWnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 30000, &answer);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(sent, 0) << "the send timed out: the join blocked it";
    EXPECT_GT(answer, 0u);
    CloseHandle(joining);
}

// Without a broker the dialog runs, and every broker operation reports failure, even closing
// with the "no file" handle -1.
TEST(TransferDialog, WithoutABrokerEveryBrokerOperationIsFalse) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    BOOL results[5] = {TRUE, TRUE, TRUE, TRUE, TRUE};
    CString first("kept"), second("kept");
    dlg.m_body = [&](CProbeTransferDlg& d) {
        results[0] = d.BrokerOpenFile("C:\\x.txt");
        results[1] = d.BrokerRemoveFile("C:\\x.txt");
        results[2] = d.BrokerSaveAsDialog("a", "txt", &first, &second);
        results[3] = d.BrokerCreateDirectories("C:\\no\\such\\folder");
        d.m_hFileVar.lVal = -1;
        results[4] = d.BrokerCloseFile();
        d.PostTransferDone(0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    for (BOOL r : results) EXPECT_FALSE(r);
    EXPECT_EQ(first, "kept");
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}
