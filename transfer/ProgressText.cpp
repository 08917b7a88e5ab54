/*
 * Builds the progress display's texts: each function picks a string-table template by the size of
 * the number and fills its placeholders with text formatted here. Templates come only through the
 * loader that is passed in, so the same code runs with any source of templates. FormatTimeLeftText
 * nests two fills: the "of" text of two sizes becomes the second argument of the copied-time
 * template.
 */
#include "transfer/ProgressText.h"

#include "framework/FormatStrings.h"
#include "resources/resource.h"

namespace {

CString Number(const char* format, double value) {
    CString s;
    s.Format(format, value);
    return s;
}

CString Integer(long long value) {
    CString s;
    s.Format("%lld", value);
    return s;
}

// A null second argument means the template is filled with one argument only.
CString Fill(const TemplateLoader& load, unsigned nID, const char* a1, const char* a2 = nullptr) {
    const char* args[] = {a1, a2};
    return FormatStrings(load(nID), args, a2 ? 2 : 1);
}

}  // namespace

CString FormatSizeText(uint32_t nBytes, const TemplateLoader& load) {
    if (nBytes < 1024) return Fill(load, IDS_SIZE_BYTES, Integer(nBytes));
    // 1536 bytes gives 1536 / 1024.0 = 1.5, shown as "1.5" in the KB template.
    if (nBytes < 1048576) return Fill(load, IDS_SIZE_KB, Number("%0.1f", nBytes / 1024.0));
    return Fill(load, IDS_SIZE_MB, Number("%0.2f", nBytes / 1048576.0));
}

CString FormatTimeText(uint32_t nSeconds, const TemplateLoader& load) {
    if (nSeconds < 60) return Fill(load, IDS_SECONDS, Integer(nSeconds));
    const uint32_t minutes = nSeconds / 60, rest = nSeconds % 60;
    // 120 seconds gives 2 minutes with no rest, so the minutes-only template is used.
    if (rest == 0) return Fill(load, IDS_MINUTES, Integer(minutes));
    return Fill(load, IDS_MINUTES_SECONDS, Integer(minutes), Integer(rest));
}

CString FormatRateText(double dRate, const TemplateLoader& load) {
    // Below 1 the rate is shown in bytes: 0.5 * 1024 gives "512".
    if (dRate < 1.0) return Fill(load, IDS_RATE_BYTES, Number("%0.0f", dRate * 1024));
    if (dRate < 10.0) return Fill(load, IDS_RATE_KB, Number("%0.2f", dRate));
    // From 10 up no decimals are shown: 12.6 gives "13".
    return Fill(load, IDS_RATE_KB, Number("%0.0f", dRate));
}

CString FormatTimeLeftText(uint32_t nSeconds, uint32_t nDone, uint32_t nTotal, const TemplateLoader& load) {
    const CString sizes = Fill(load, IDS_OF, FormatSizeText(nDone, load), FormatSizeText(nTotal, load));
    return Fill(load, IDS_TIME_COPIED, FormatTimeText(nSeconds, load), sizes);
}

CString FormatPercentCaption(int nPercent, const TemplateLoader& load) {
    return Fill(load, IDS_PERCENT_CAPTION, Integer(nPercent));
}
