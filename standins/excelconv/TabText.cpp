#include "standins/excelconv/TabText.h"

#include "standins/excelconv/CellNumber.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Tab, CR and LF never occur inside a CP949 character (trail bytes are 0x41 and up), so the
// text is split byte by byte.
constexpr char kTab = '\t';

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
CTabTextResult
Failure(const char* pszFormat, ...) {
    char szText[256];
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    CTabTextResult result;
    result.strError = szText;
    return result;
}

}  // namespace

CTabTextResult ReadTabText(std::string_view text, const CellTextDecoder& decode, ISheetCells& cells) {
    CTabTextResult result;
    std::u16string cellText;
    size_t nLineStart = 0;
    while (nLineStart < text.size()) {
        size_t nLineEnd = text.find('\n', nLineStart);
        const size_t nNext = nLineEnd == std::string_view::npos ? text.size() : nLineEnd + 1;
        if (nLineEnd == std::string_view::npos) nLineEnd = text.size();
        std::string_view line = text.substr(nLineStart, nLineEnd - nLineStart);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // CR LF line ends
        nLineStart = nNext;

        const uint32_t nRow = result.nRows;
        if (nRow >= kMaxSheetRows) return Failure("텍스트가 65,536줄을 넘어 엑셀 시트에 담을 수 없습니다.");
        ++result.nRows;
        if (line.empty()) continue;  // an empty row

        uint32_t nCol = 0;
        size_t nCellStart = 0;
        for (;;) {
            const size_t nTab = line.find(kTab, nCellStart);
            const std::string_view cell =
                line.substr(nCellStart, nTab == std::string_view::npos ? std::string_view::npos : nTab - nCellStart);
            if (nCol >= kMaxSheetColumns)
                return Failure("%u번째 줄의 칸이 256개를 넘어 엑셀 시트에 담을 수 없습니다.", nRow + 1);
            double dValue = 0;
            if (cell.empty()) {
                // nothing to store; the cell still counts for the width
            } else if (ParseCellNumber(cell, &dValue)) {
                cells.Number(nRow, nCol, dValue);
            } else {
                if (!decode(cell, &cellText))
                    return Failure("%u번째 줄 %u번째 칸의 글자를 변환하지 못했습니다.", nRow + 1, nCol + 1);
                if (cellText.size() > kMaxCellChars)
                    return Failure("%u번째 줄 %u번째 칸이 32,767자를 넘어 엑셀 셀에 담을 수 없습니다.", nRow + 1,
                                   nCol + 1);
                cells.Text(nRow, nCol, cellText);
            }
            ++nCol;
            if (nTab == std::string_view::npos) break;
            nCellStart = nTab + 1;  // a tab at the end of the line leaves one empty cell after it
        }
        if (nCol > result.nColumns) result.nColumns = nCol;
    }
    result.bOk = true;
    return result;
}
