// Texts of the transfer dialogs' progress display, built from the string table's templates.
// Platform-neutral: the caller hands in the template loader (the string table at run time).
#pragma once

#include <cstdint>
#include <functional>

#include "framework/CString.h"

using TemplateLoader = std::function<CString(unsigned nID)>;

// 1023 -> "1023 Bytes", 1024 -> "1.0 KB", 1048576 -> "1.00 MB".
CString FormatSizeText(uint32_t nBytes, const TemplateLoader& load);
// 59 -> "59 초", 60 -> "1 분", 61 -> "1 분 1 초".
CString FormatTimeText(uint32_t nSeconds, const TemplateLoader& load);
// A rate in bytes per millisecond, shown as kilobytes per second without a conversion factor:
// 0.5 -> "512 Bytes/초", 2.5 -> "2.50 KB/초", 12.6 -> "13 KB/초".
CString FormatRateText(double dRate, const TemplateLoader& load);
// "2 분 5 초 (1.5 KB of 3.00 MB 복사됨)".
CString FormatTimeLeftText(uint32_t nSeconds, uint32_t nDone, uint32_t nTotal, const TemplateLoader& load);
// " 20% 완료됨  -  파일 암호화 전송".
CString FormatPercentCaption(int nPercent, const TemplateLoader& load);
