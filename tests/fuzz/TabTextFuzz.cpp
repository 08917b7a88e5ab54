// The converter's reading of tab-separated text into cells, against a byte-by-byte reading of the
// same format: the same cells, in the same order, as numbers or texts, the same used range, and
// the same first line or cell that breaks a limit or cannot be converted, with the cells before
// it delivered. The decoder fails on 0xFF and makes 1024 characters of 0xFE, so that both the
// decoding failure and the cell length limit are in reach of small inputs.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "standins/excelconv/CellNumber.h"
#include "standins/excelconv/TabText.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

struct Cell {
    uint32_t row, col;
    bool number;
    double value;
    std::u16string text;

    bool operator==(const Cell& o) const {
        return row == o.row && col == o.col && number == o.number && (number ? value == o.value : text == o.text);
    }
};

class RecordedCells : public ISheetCells {
public:
    std::vector<Cell> cells;
    void Number(uint32_t nRow, uint32_t nCol, double dValue) override {
        cells.push_back({nRow, nCol, true, dValue, {}});
    }
    void Text(uint32_t nRow, uint32_t nCol, const std::u16string& text) override {
        cells.push_back({nRow, nCol, false, 0, text});
    }
};

bool Decode(std::string_view bytes, std::u16string* pText) {
    pText->clear();
    for (unsigned char b : bytes) {
        if (b == 0xFF) return false;
        pText->append(b == 0xFE ? 1024 : 1, char16_t(b));
    }
    return true;
}

struct Expected {
    bool ok = true;
    uint32_t rows = 0, columns = 0;
    std::vector<Cell> cells;
};

// One cell at a time: a tab ends a cell, a line feed ends a cell and its line (a CR before it
// belongs to the line end, as does a CR at the very end of the text).
Expected ReadByteByByte(const std::string& text) {
    Expected e;
    std::string cell;
    uint32_t col = 0;
    bool lineHasBytes = false;
    auto endCell = [&](bool lastOfLine) {
        if (lastOfLine && !cell.empty() && cell.back() == '\r') cell.pop_back();
        if (lastOfLine && col == 0 && cell.empty()) return true;  // an empty line: no cells
        if (col >= kMaxSheetColumns) return false;
        double value = 0;
        std::u16string decoded;
        if (cell.empty()) {
        } else if (ParseCellNumber(cell, &value)) {
            e.cells.push_back({e.rows - 1, col, true, value, {}});
        } else {
            if (!Decode(cell, &decoded) || decoded.size() > kMaxCellChars) return false;
            e.cells.push_back({e.rows - 1, col, false, 0, decoded});
        }
        ++col;
        cell.clear();
        return true;
    };
    auto endLine = [&] {
        if (!endCell(true)) return false;
        if (col > e.columns) e.columns = col;
        col = 0;
        lineHasBytes = false;
        return true;
    };
    for (char c : text) {
        // A line starts: it is the row numbered by the lines before it.
        if (!lineHasBytes && e.rows >= kMaxSheetRows) {
            e.ok = false;
            return e;
        }
        if (!lineHasBytes) ++e.rows;
        lineHasBytes = true;
        if (c == '\t') {
            e.ok = endCell(false);
        } else if (c == '\n') {
            e.ok = endLine();
        } else {
            cell += c;
        }
        if (!e.ok) return e;
    }
    if (lineHasBytes) e.ok = endLine();
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RecordedCells recorded;
    const CTabTextResult result = ReadTabText(text, Decode, recorded);
    const Expected expected = ReadByteByByte(text);

    FUZZ_CHECK(result.bOk == expected.ok);
    FUZZ_CHECK(recorded.cells == expected.cells);
    if (result.bOk) {
        FUZZ_CHECK(result.strError.empty());
        FUZZ_CHECK(result.nRows == expected.rows && result.nColumns == expected.columns);
    } else {
        FUZZ_CHECK(!result.strError.empty() && result.strError.size() < 256);
    }
    return 0;
}
