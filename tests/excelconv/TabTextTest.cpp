#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "standins/excelconv/TabText.h"

namespace {

// Records the cells as "row,col:n=value" or "row,col:s=text" (text widened byte by byte).
class CRecordedCells : public ISheetCells {
public:
    void Number(uint32_t nRow, uint32_t nCol, double dValue) override {
        char sz[64];
        std::snprintf(sz, sizeof(sz), "%u,%u:n=%g ", nRow, nCol, dValue);
        m_strCells += sz;
    }
    void Text(uint32_t nRow, uint32_t nCol, const std::u16string& text) override {
        m_strCells += std::to_string(nRow) + "," + std::to_string(nCol) + ":s=";
        for (char16_t c : text) m_strCells += static_cast<char>(c);
        m_strCells += ' ';
    }
    std::string m_strCells;
};

// Byte for byte, failing on 0xFF to stand for text that does not convert.
bool Widen(std::string_view bytes, std::u16string* pText) {
    pText->clear();
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) == 0xFF) return false;
        pText->push_back(static_cast<unsigned char>(c));
    }
    return true;
}

struct Sheet {
    std::string cells;
    uint32_t rows;
    uint32_t columns;
    std::string error;
};

Sheet Read(const std::string& text) {
    CRecordedCells cells;
    const CTabTextResult result = ReadTabText(text, Widen, cells);
    return result.bOk ? Sheet{cells.m_strCells, result.nRows, result.nColumns, ""} : Sheet{"", 0, 0, result.strError};
}

}  // namespace

TEST(TabText, LinesAreRowsAndTabsSeparateCells) {
    struct Case {
        const char* text;
        const char* cells;
        uint32_t rows;
        uint32_t columns;
    };
    const Case cases[] = {
        {"", "", 0, 0},
        {"a", "0,0:s=a ", 1, 1},
        {"a\n", "0,0:s=a ", 1, 1},  // a final line end adds no row
        {"a\r\nb\r\n", "0,0:s=a 1,0:s=b ", 2, 1},
        {"a\nb\r\nc", "0,0:s=a 1,0:s=b 2,0:s=c ", 3, 1},  // LF and CR LF mixed, last line unended
        {"\n", "", 1, 0},                                 // one empty row
        {"a\n\nb\n\n", "0,0:s=a 2,0:s=b ", 4, 1},         // empty lines are empty rows, also at the end
        {"a\t\n", "0,0:s=a ", 1, 2},                      // a trailing tab adds an empty cell
        {"\t\t\r\n", "", 1, 3},
        {"a\t\tb", "0,0:s=a 0,2:s=b ", 1, 3},
        {"x\t12\t-0.5\t007\t1e3", "0,0:s=x 0,1:n=12 0,2:n=-0.5 0,3:s=007 0,4:n=1000 ", 1, 5},
        {"a\rb\r", "0,0:s=a\rb ", 1, 1},  // only the CR of a line end goes
        {"a\r\r\n", "0,0:s=a\r ", 1, 1},
        {"12\r\n", "0,0:n=12 ", 1, 1},
    };
    for (const Case& c : cases) {
        const Sheet sheet = Read(c.text);
        EXPECT_EQ(sheet.error, "") << c.text;
        EXPECT_EQ(sheet.cells, c.cells) << c.text;
        EXPECT_EQ(sheet.rows, c.rows) << c.text;
        EXPECT_EQ(sheet.columns, c.columns) << c.text;
    }
}

TEST(TabText, SheetLimitsAreRowsColumnsAndCellLength) {
    std::string rows65536;
    for (int i = 0; i < 65536; ++i) rows65536 += "1\n";
    const std::string cells256 = "x\n" + std::string(255, '\t') + "a";
    const std::string chars32767(32767, 'k');

    EXPECT_EQ(Read(rows65536).rows, 65536u);
    EXPECT_EQ(Read(cells256).columns, 256u);
    EXPECT_EQ(Read("a\t" + chars32767).error, "");

    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {rows65536 + "1", "텍스트가 65,536줄을 넘어 엑셀 시트에 담을 수 없습니다."},
        {rows65536 + "\n", "텍스트가 65,536줄을 넘어 엑셀 시트에 담을 수 없습니다."},  // an empty row counts too
        {cells256 + "\tb", "2번째 줄의 칸이 256개를 넘어 엑셀 시트에 담을 수 없습니다."},
        {cells256 + "\t", "2번째 줄의 칸이 256개를 넘어 엑셀 시트에 담을 수 없습니다."},  // so does a trailing tab
        {"a\t" + chars32767 + "k", "1번째 줄 2번째 칸이 32,767자를 넘어 엑셀 셀에 담을 수 없습니다."},
        {"a\nb\tc\xFF", "2번째 줄 2번째 칸의 글자를 변환하지 못했습니다."},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.text).error, c.error) << c.text.size();
}
