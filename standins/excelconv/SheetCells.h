// Where the cells read from the text go, one call per cell that holds something.
#pragma once

#include <cstdint>
#include <string>

class ISheetCells {
public:
    virtual ~ISheetCells() = default;
    virtual void Number(uint32_t nRow, uint32_t nCol, double dValue) = 0;
    virtual void Text(uint32_t nRow, uint32_t nCol, const std::u16string& text) = 0;
};
