// Conversions through the real broker, read back with an independent reader. The texts are
// narrow literals (CP949 at run time, as downloads are); the reader's answers are UTF-8.
#include "tests/excelconv/ExcelTestSupport.h"

#include <cstdio>

namespace {

const char* const kStreamAndSheet = u8"stream Workbook\nsheet Sheet1 ";

using ExcelConvert = ExcelConverterFixture;

}  // namespace

TEST_F(ExcelConvert, TextBecomesCellsAsAReaderSeesThem) {
    struct Case {
        const char* name;
        std::string text;
        std::string cells;  // the reader's lines after the stream and sheet name
    };
    const Case cases[] = {
        {"korean-crlf", "이름\t나이\t점수\r\n홍길동\t30\t-12.5\r\n김철수\t007\t1e3\r\n",
         u8"3 3\n"
         u8"0 0 text 이름\n0 1 text 나이\n0 2 text 점수\n"
         u8"1 0 text 홍길동\n1 1 number 30.0\n1 2 number -12.5\n"
         u8"2 0 text 김철수\n2 1 text 007\n2 2 number 1000.0\n"},
        // Empty lines are empty rows, a trailing tab an empty cell: both widen the used range.
        {"empty-lines-trailing-tabs", "a\t\n\n\tb\t\nc\n\n", u8"5 3\n0 0 text a\n2 1 text b\n3 0 text c\n"},
        {"empty-file", "", u8"0 0\n"},
        {"codes-stay-text", "010-1234-5678\t01012345678\t1,000\t0.5\t-0\t12345678901234567\t2.5E-4",
         u8"1 7\n0 0 text 010-1234-5678\n0 1 text 01012345678\n0 2 text 1,000\n0 3 number 0.5\n"
         u8"0 4 number 0.0\n0 5 text 12345678901234567\n0 6 number 0.00025\n"},
        // Characters beyond the older Korean set, mixed scripts, a lone CR inside a cell.
        {"cp949-extension", "똠방각하\t한국어 ABC 똠\ta\rb",
         u8"1 3\n0 0 text 똠방각하\n0 1 text 한국어 ABC 똠\n0 2 text a\\rb\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring textPath = m_dir.Path(L"다운로드.txt");
        const std::wstring excelPath = m_dir.Path(L"결과 파일.xls");
        WriteWholeFile(textPath, c.text);
        ASSERT_EQ(m_converter.Convert(m_broker.Get(), Ansi(textPath), Ansi(excelPath)), 1) << m_converter.LastError();
        EXPECT_EQ(m_converter.LastError(), "");
        EXPECT_EQ(ReadWorkbook(excelPath), kStreamAndSheet + c.cells);
        EXPECT_EQ(ReadWholeFile(textPath), c.text) << "the text file is left as it was";
    }
}

// Many rows, shared and long strings: the string table runs over several records and the file
// goes to the broker in several pieces.
TEST_F(ExcelConvert, LargeSheetReadsBackCellByCell) {
    std::string text, expected = u8"3000 4\n";
    const std::string longText(600, 'x');
    for (int row = 0; row < 3000; ++row) {
        char line[128], cells[256];
        std::snprintf(line, sizeof(line), "행 %d 번째\t%d.5\t같은 글\t", row, row);
        std::snprintf(cells, sizeof(cells), u8"%d 0 text 행 %d 번째\n%d 1 number %d.5\n%d 2 text 같은 글\n", row, row,
                      row, row, row);
        text += line;
        expected += cells;
        if (row % 100 == 0) {
            text += "긴" + longText + std::to_string(row);
            expected += std::to_string(row) + u8" 3 text 긴" + longText + std::to_string(row) + "\n";
        }
        text += "\r\n";
    }
    const std::wstring textPath = m_dir.Path(L"large.txt");
    const std::wstring excelPath = m_dir.Path(L"large.xls");
    WriteWholeFile(textPath, text);
    ASSERT_EQ(m_converter.Convert(m_broker.Get(), Ansi(textPath), Ansi(excelPath)), 1) << m_converter.LastError();
    EXPECT_GT(ReadWholeFile(excelPath).size(), 2 * 65536u) << "several broker writes";
    EXPECT_EQ(ReadWorkbook(excelPath), kStreamAndSheet + expected);
}
