// The progress display as the user sees it, driven from the worker thread. The rate and the
// time left depend on the tick at which the update runs; the test brackets that tick and checks
// the numbers shown against both ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <string>

#include "tests/support/BoxWatcher.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

// The ticks just before and just after an update: the update read its own tick in between.
struct TickBracket {
    DWORD before = 0;
    DWORD after = 0;
};

// A rate text ("524 KB/초", "2.50 KB/초", "524 Bytes/초") as bytes per millisecond, the unit
// the display shows as KB/초; the number is rounded to at most half a unit of what it shows.
bool ReadRate(const std::wstring& text, double* pRate, double* pTolerance) {
    size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        return false;
    }
    const std::wstring unit = text.substr(used);
    if (unit == L" KB/초") {
        *pRate = value;
        *pTolerance = 0.5;
    } else if (unit == L" Bytes/초") {
        *pRate = value / 1024;
        *pTolerance = 0.5 / 1024;
    } else {
        return false;
    }
    return true;
}

// "N 초", "M 분" or "M 분 S 초" as seconds; -1 when it is none of these.
long ReadDuration(const std::wstring& text) {
    long minutes = 0, seconds = 0;
    wchar_t rest[8] = {};
    if (swscanf(text.c_str(), L"%ld 분 %ld 초%1ls", &minutes, &seconds, rest) == 2) return minutes * 60 + seconds;
    if (swscanf(text.c_str(), L"%ld 분%1ls", &minutes, rest) == 1 && text.find(L'초') == std::wstring::npos)
        return minutes * 60;
    if (swscanf(text.c_str(), L"%ld 초%1ls", &seconds, rest) == 1) return seconds;
    return -1;
}

}  // namespace

TEST(ProgressDisplay, KnownTotalMovesBarCaptionRateAndTimeLeft) {
    CProbeTransferDlg dlg;
    int max = 0, pos = 0;
    CString caption, rate, timeLeft;
    const DWORD total = 3 * 1048576, done = 1048576;
    DWORD start = 0;
    TickBracket now;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        d.SetProgressRangeBytes(total);
        max = d.GetProgressMax();
        // Started two seconds ago; 1 MiB done: the first refresh after more than a second.
        start = GetTickCount() - 2000;
        DWORD lastTick = start, lastDone = 0;
        int lastPercent = 0;
        now.before = GetTickCount();
        d.UpdateProgress(start, &lastTick, done, &lastDone, &lastPercent, TRUE, total);
        now.after = GetTickCount();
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

    // About 512 bytes per millisecond: 1 MiB over the (two-second) interval since the start.
    double shownRate = 0, tolerance = 0;
    ASSERT_TRUE(ReadRate(FromAnsi(rate), &shownRate, &tolerance)) << ToUtf8(FromAnsi(rate));
    EXPECT_GE(shownRate, double(done) / (now.after - start) - tolerance) << ToUtf8(FromAnsi(rate));
    EXPECT_LE(shownRate, double(done) / (now.before - start) + tolerance) << ToUtf8(FromAnsi(rate));

    // About 4 seconds: the average time per byte so far, for the 2 MiB still missing.
    const std::wstring text = FromAnsi(timeLeft);
    const std::wstring sizes = L" (1.00 MB of 3.00 MB 복사됨)";
    ASSERT_GT(text.size(), sizes.size()) << ToUtf8(text);
    EXPECT_EQ(text.substr(text.size() - sizes.size()), sizes);
    const long seconds = ReadDuration(text.substr(0, text.size() - sizes.size()));
    auto secondsAt = [&](DWORD tick) { return long(double(tick - start) / done * (total - done) * 0.001); };
    EXPECT_GE(seconds, secondsAt(now.before)) << ToUtf8(text);
    EXPECT_LE(seconds, secondsAt(now.after)) << ToUtf8(text);
}

TEST(ProgressDisplay, UnknownTotalChangesOnlyTheRate) {
    CProbeTransferDlg dlg;
    CString captionBefore, captionAfter, rate, timeLeft;
    int pos = -1;
    const DWORD done = 768;
    DWORD start = 0;
    TickBracket now;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        captionBefore = d.CaptionText();
        start = GetTickCount() - 1500;
        DWORD lastTick = start, lastDone = 0;
        int lastPercent = 0;
        now.before = GetTickCount();
        d.UpdateProgress(start, &lastTick, done, &lastDone, &lastPercent, FALSE, 0);
        now.after = GetTickCount();
        captionAfter = d.CaptionText();
        rate = d.RateText();
        timeLeft = d.TimeLeftText();
        pos = d.ProgressPos();
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(captionAfter, captionBefore);
    // About half a byte per millisecond, shown in bytes: about 524 Bytes/초.
    const std::wstring text = FromAnsi(rate);
    double shownRate = 0, tolerance = 0;
    ASSERT_TRUE(ReadRate(text, &shownRate, &tolerance)) << ToUtf8(text);
    EXPECT_NE(text.find(L" Bytes/초"), std::wstring::npos) << ToUtf8(text);
    EXPECT_GE(shownRate, double(done) / (now.after - start) - tolerance) << ToUtf8(text);
    EXPECT_LE(shownRate, double(done) / (now.before - start) + tolerance) << ToUtf8(text);
    EXPECT_TRUE(timeLeft.IsEmpty());
    EXPECT_EQ(pos, 0);
}

namespace {

// A probe dialog whose thread can be held inside a handler, counting the caption changes and
// bar moves it makes.
class CHeldProbeDlg : public CProbeTransferDlg {
public:
    static constexpr UINT kHold = WM_APP + 50;
    CKernelHandle m_release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CKernelHandle m_held{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> m_captions{0}, m_barMoves{0};

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == kHold) {
            SetEvent(m_held);
            // A plain wait: nothing the worker does below waits for this thread.
            WaitForSingleObject(m_release, INFINITE);
            *pResult = 0;
            return true;
        }
        if (message == WM_SETTEXT) ++m_captions;
        if (message == WM_BAR_POS) ++m_barMoves;
        return CProbeTransferDlg::OnWndMsg(message, wParam, lParam, pResult);
    }
};

}  // namespace

// A worker faster than the dialog's repaints does not wait for them: while the dialog's thread is
// busy, a whole transfer's percentages go by, and the dialog then shows only the newest caption
// and bar position, once each, before anything the worker asks afterwards.
TEST(ProgressDisplay, ABusyDialogShowsTheNewestCaptionAndBarOnce) {
    CHeldProbeDlg dlg;
    int pos = -1, captions = -1, barMoves = -1;
    CString caption;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        const DWORD total = 100 * 1024 * 1024;
        d.SetProgressRangeBytes(total);
        PostMessageW(d.m_hWnd, CHeldProbeDlg::kHold, 0, 0);
        WaitForSingleObject(dlg.m_held, INFINITE);
        const int captionsBefore = dlg.m_captions, movesBefore = dlg.m_barMoves;
        // What UpdateProgress does at each new percentage (its rate and time texts, once a
        // second, would wait for the held thread).
        for (int percent = 1; percent <= 100; ++percent) {
            d.SetPercent(percent);
            d.SetProgressPosBytes(total / 100 * DWORD(percent));
        }
        SetEvent(dlg.m_release);
        // Sent, so served after what the updates handed on.
        caption = d.CaptionText();
        pos = d.ProgressPos();
        captions = dlg.m_captions - captionsBefore;
        barMoves = dlg.m_barMoves - movesBefore;
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(FromAnsi(caption), L" 100% 완료됨  -  파일 암호화 전송");
    EXPECT_EQ(pos, 102400);  // kilobytes
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(barMoves, 1);
}
