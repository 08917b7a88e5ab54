// The downloaded text as a sheet: one row per line, cells separated by tabs (format in
// README.md).
#pragma once

#include "standins/excelconv/SheetCells.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr uint32_t kMaxSheetRows = 65536;
constexpr uint32_t kMaxSheetColumns = 256;
constexpr size_t kMaxCellChars = 32767;

// Turns the bytes of one text cell into UTF-16; false when they cannot be converted.
using CellTextDecoder = std::function<bool(std::string_view bytes, std::u16string* pText)>;

struct CTabTextResult {
    bool bOk = false;
    uint32_t nRows = 0;     // lines read, empty ones included
    uint32_t nColumns = 0;  // cells of the widest line, empty ones included
    std::string strError;   // why the text does not fit a sheet (CP949), when !bOk
};

// Hands every non-empty cell of the text to `cells`: plain decimals as numbers, the rest as
// text through `decode`. Stops at the first line or cell beyond a sheet's limits.
CTabTextResult ReadTabText(std::string_view text, const CellTextDecoder& decode, ISheetCells& cells);
