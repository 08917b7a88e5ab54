// Progress bar, caption percentage, rate and time-remaining texts of the transfer dialogs.
// The worker and the dialog thread (waiting phase) both move the bar, so range and position
// changes are made under m_csProgress.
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
    m_pProgress->SetPos(nPos);
}

void CHttpFileTransfer::SetProgressPosBytes(DWORD dwBytes) { SetProgressPos(KilobytesDown(dwBytes)); }

int CHttpFileTransfer::GetProgressMax() {
    CProgressLock lock(*this);
    int lower = 0, upper = 0;
    m_pProgress->GetRange(lower, upper);
    return upper;
}

void CHttpFileTransfer::SetPercent(int nPercent) {
    m_pProgress->SetPos(nPercent);
    ::SetWindowTextA(m_hWnd, FormatPercentCaption(nPercent, kStringTable));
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
