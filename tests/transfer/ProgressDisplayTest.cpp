// The progress display as the user sees it, driven from the worker thread.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/BoxWatcher.h"
#include "tests/transfer/ProbeTransferDialog.h"

TEST(ProgressDisplay, KnownTotalMovesBarCaptionRateAndTimeLeft) {
    CProbeTransferDlg dlg;
    int max = 0, pos = 0;
    CString caption, rate, timeLeft;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        const DWORD total = 3 * 1048576;
        d.SetProgressRangeBytes(total);
        max = d.GetProgressMax();
        // Started two seconds ago; 1 MiB done: the last block of a second is refreshed.
        const DWORD start = GetTickCount() - 2000;
        DWORD lastTick = start, lastDone = 0;
        int lastPercent = 0;
        d.UpdateProgress(start, &lastTick, 1048576, &lastDone, &lastPercent, TRUE, total);
        caption = d.CaptionText();
        rate = d.RateText();
        timeLeft = d.TimeLeftText();
        pos = d.ProgressPos();
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(max, 3072);
    EXPECT_EQ(pos, 1024);
    EXPECT_EQ(FromAnsi(caption), L" 33% 완료됨  -  파일 암호화 전송");
    // About 512 bytes per millisecond, and about 4 seconds for the remaining 2 MiB.
    EXPECT_NE(FromAnsi(rate).find(L" KB/초"), std::wstring::npos) << FromAnsi(rate).size();
    EXPECT_NE(FromAnsi(timeLeft).find(L"초 (1.00 MB of 3.00 MB 복사됨)"), std::wstring::npos);
}

TEST(ProgressDisplay, UnknownTotalChangesOnlyTheRate) {
    CProbeTransferDlg dlg;
    CString captionBefore, captionAfter, rate, timeLeft;
    int pos = -1;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        captionBefore = d.CaptionText();
        const DWORD start = GetTickCount() - 1500;
        DWORD lastTick = start, lastDone = 0;
        int lastPercent = 0;
        d.UpdateProgress(start, &lastTick, 768, &lastDone, &lastPercent, FALSE, 0);
        captionAfter = d.CaptionText();
        rate = d.RateText();
        timeLeft = d.TimeLeftText();
        pos = d.ProgressPos();
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(captionAfter, captionBefore);
    EXPECT_NE(FromAnsi(rate).find(L" Bytes/초"), std::wstring::npos);
    EXPECT_TRUE(timeLeft.IsEmpty());
    EXPECT_EQ(pos, 0);
}
