// Progress bar, caption percentage, rate and time-remaining texts of the transfer dialogs.
// The worker and the dialog thread (waiting phase) both move the bar, so range and position
// changes are made under m_csProgress. Bar positions and the percentage caption go to the
// dialog's thread as CLatestValueMessages: the worker does not wait for a repaint a hundred times
// per transfer (two wineserver round trips and a paint each), and when the transfer is faster
// than the repaints, the dialog shows the newest values and skips the ones in between.
#include "framework/Resources.h"
#include "transfer/HttpFileTransfer.h"
#include "transfer/ProgressStep.h"
#include "transfer/ProgressText.h"

namespace {

const TemplateLoader kStringTable = [](unsigned nID) { return LoadResString(nID); };

}  // namespace

void CHttpFileTransfer::SetProgressRange(int nMax) {
    CProgressLock lock(*this);
    m_pProgress->SetRange32(0, nMax);
}

void CHttpFileTransfer::SetProgressRangeBytes(DWORD dwBytes) { SetProgressRange(KilobytesRounded(dwBytes)); }

void CHttpFileTransfer::SetProgressPos(int nPos) {
    CProgressLock lock(*this);
    m_barPos.Hand(m_hWnd, nPos);
}

void CHttpFileTransfer::OnBarPos() { m_pProgress->SetPos(m_barPos.Take()); }

void CHttpFileTransfer::SetProgressPosBytes(DWORD dwBytes) { SetProgressPos(KilobytesDown(dwBytes)); }

int CHttpFileTransfer::GetProgressMax() {
    CProgressLock lock(*this);
    int lower = 0, upper = 0;
    m_pProgress->GetRange(lower, upper);
    return upper;
}

void CHttpFileTransfer::SetPercent(int nPercent) {
    // The caption only. The bar counts kilobytes and UpdateProgress sets its kilobyte position
    // right after this: a position of nPercent first would only make the bar jump back for a
    // moment, at the price of a repaint per percent.
    m_captionPercent.Hand(m_hWnd, nPercent);
}

void CHttpFileTransfer::OnPercentCaption() {
    ::SetWindowTextA(m_hWnd, FormatPercentCaption(m_captionPercent.Take(), kStringTable));
}

void CHttpFileTransfer::ShowRate(double dRate) { m_pRateText->SetWindowText(FormatRateText(dRate, kStringTable)); }

void CHttpFileTransfer::ShowTimeLeft(DWORD dwSeconds, DWORD dwDone, DWORD dwTotal) {
    m_pTimeLeftText->SetWindowText(FormatTimeLeftText(dwSeconds, dwDone, dwTotal, kStringTable));
}

void CHttpFileTransfer::UpdateProgress(DWORD dwStartTick, DWORD* pdwLastTick, DWORD dwDone, DWORD* pdwLastDone,
                                       int* pnLastPercent, BOOL bTotalKnown, DWORD dwTotal) {
    uint32_t lastTick = *pdwLastTick, lastDone = *pdwLastDone;
    const ProgressChange change = ComputeProgressChange(dwStartTick, &lastTick, dwDone, &lastDone, pnLastPercent,
                                                        bTotalKnown != FALSE, dwTotal, GetTickCount());
    *pdwLastTick = lastTick;
    *pdwLastDone = lastDone;
    if (change.setPercent) {
        SetPercent(change.percent);
        SetProgressPosBytes(dwDone);
    }
    if (change.showRate) ShowRate(change.rate);
    if (change.showTimeLeft) ShowTimeLeft(change.secondsLeft, dwDone, dwTotal);
}
