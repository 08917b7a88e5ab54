// A workbook of one worksheet as an Excel 97-2003 (BIFF8) "Workbook" stream: the globals a
// reader needs (code page, window, fonts, cell formats, the sheet's entry, the shared strings),
// then the worksheet with its used range and cells.
#pragma once

#include "standins/excelconv/SharedStrings.h"
#include "standins/excelconv/SheetCells.h"

#include <cstdint>
#include <vector>

// The stream in three pieces, so that the cells (the bulk) are never copied into one buffer;
// the stream is head + cells + tail.
struct CWorkbookStream {
    std::vector<uint8_t> head;   // globals, then the worksheet's start and used range
    std::vector<uint8_t> cells;  // cell records, row by row
    std::vector<uint8_t> tail;   // the worksheet's window and end
    size_t Size() const { return head.size() + cells.size() + tail.size(); }
};

class CWorkbookBuilder : public ISheetCells {
public:
    // Rows are 0..65535 and columns 0..255; the caller keeps to those limits.
    void Number(uint32_t nRow, uint32_t nCol, double dValue) override;
    void Text(uint32_t nRow, uint32_t nCol, const std::u16string& text) override;

    // The finished stream; the used range is nRows x nCols cells from A1 (empty when either is
    // 0). The builder is spent afterwards.
    CWorkbookStream Finish(uint32_t nRows, uint32_t nCols);

private:
    void AppendCell(uint16_t nType, uint32_t nRow, uint32_t nCol, const uint8_t* pValue, size_t nValueLength);

    CSharedStrings m_strings;
    std::vector<uint8_t> m_cells;
};
