#include "standins/excelconv/WorkbookBuilder.h"

#include "standins/excelconv/BiffRecords.h"
#include "standins/excelconv/RkNumber.h"

#include <cstring>

namespace {

constexpr uint16_t kBiff8 = 0x0600;
constexpr uint16_t kGlobalsSubstream = 0x0005;
constexpr uint16_t kWorksheetSubstream = 0x0010;
constexpr uint16_t kUtf16CodePage = 1200;
constexpr uint16_t kCellFormat = 15;  // the first cell XF after the 15 style XFs
constexpr int kStyleFormats = 15;
constexpr int kFonts = 5;  // readers expect indexes 0-3 and 5; index 4 does not exist

void AppendBof(std::vector<uint8_t>& stream, uint16_t nSubstream) {
    biff::CRecordData data;
    data.U16(kBiff8).U16(nSubstream).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x00000006);
    biff::AppendRecord(stream, biff::kBof, data);
}

void AppendFonts(std::vector<uint8_t>& stream) {
    for (int i = 0; i < kFonts; ++i) {
        biff::CRecordData data;
        // 10 points (in twentieths), no attributes, automatic colour, normal weight.
        data.U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).ShortText(u"Arial");
        biff::AppendRecord(stream, biff::kFont, data);
    }
}

void AppendXf(std::vector<uint8_t>& stream, uint16_t nFont, uint16_t nFlags, uint8_t nUsedAttributes) {
    biff::CRecordData data;
    // Number format 0 ("General"), bottom-aligned, no borders, no fill, default pattern colours.
    data.U16(nFont).U16(0).U16(nFlags).U8(0x20).U8(0).U8(0).U8(nUsedAttributes).U32(0).U32(0).U16(0x20C0);
    biff::AppendRecord(stream, biff::kXf, data);
}

void AppendFormats(std::vector<uint8_t>& stream) {
    constexpr uint16_t kStyleXf = 0xFFF5;  // a locked style with no parent
    constexpr uint16_t kCellXf = 0x0001;   // a locked cell format based on style 0
    AppendXf(stream, 0, kStyleXf, 0x00);
    for (int i = 1; i < kStyleFormats; ++i) AppendXf(stream, i <= 2 ? 1 : i <= 4 ? 2 : 0, kStyleXf, 0xF4);
    AppendXf(stream, 0, kCellXf, 0x00);

    biff::CRecordData style;
    style.U16(0x8000).U8(0).U8(0xFF);  // built-in style "Normal" on XF 0
    biff::AppendRecord(stream, biff::kStyle, style);
}

}  // namespace

void CWorkbookBuilder::AppendCell(uint16_t nType, uint32_t nRow, uint32_t nCol, const uint8_t* pValue,
                                  size_t nValueLength) {
    // Cells are the bulk of the stream: built in place, without a record object per cell.
    uint8_t data[14];
    const uint16_t fields[3] = {static_cast<uint16_t>(nRow), static_cast<uint16_t>(nCol), kCellFormat};
    for (int i = 0; i < 3; ++i) {
        data[2 * i] = static_cast<uint8_t>(fields[i]);
        data[2 * i + 1] = static_cast<uint8_t>(fields[i] >> 8);
    }
    std::memcpy(data + 6, pValue, nValueLength);
    biff::AppendRecord(m_cells, nType, data, 6 + nValueLength);
}

void CWorkbookBuilder::Number(uint32_t nRow, uint32_t nCol, double dValue) {
    uint32_t nRk = 0;
    if (EncodeRk(dValue, &nRk)) {
        const uint8_t value[4] = {static_cast<uint8_t>(nRk), static_cast<uint8_t>(nRk >> 8),
                                  static_cast<uint8_t>(nRk >> 16), static_cast<uint8_t>(nRk >> 24)};
        AppendCell(biff::kRk, nRow, nCol, value, sizeof(value));
        return;
    }
    biff::CRecordData value;
    value.F64(dValue);
    AppendCell(biff::kNumber, nRow, nCol, value.Bytes().data(), value.Size());
}

void CWorkbookBuilder::Text(uint32_t nRow, uint32_t nCol, const std::u16string& text) {
    const uint32_t nIndex = m_strings.Use(text);
    const uint8_t value[4] = {static_cast<uint8_t>(nIndex), static_cast<uint8_t>(nIndex >> 8),
                              static_cast<uint8_t>(nIndex >> 16), static_cast<uint8_t>(nIndex >> 24)};
    AppendCell(biff::kLabelSst, nRow, nCol, value, sizeof(value));
}

CWorkbookStream CWorkbookBuilder::Finish(uint32_t nRows, uint32_t nCols) {
    CWorkbookStream stream;
    std::vector<uint8_t>& head = stream.head;

    AppendBof(head, kGlobalsSubstream);
    biff::AppendRecord(head, biff::kCodePage, biff::CRecordData().U16(kUtf16CodePage));
    biff::CRecordData window;
    window.U16(0).U16(0).U16(0x25BC).U16(0x1572).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258);
    biff::AppendRecord(head, biff::kWindow1, window);
    biff::AppendRecord(head, biff::kDateMode, biff::CRecordData().U16(0));  // dates count from 1900
    AppendFonts(head);
    AppendFormats(head);

    // The sheet's entry holds the stream offset of its BOF, known once the globals are done.
    const size_t nSheetOffsetAt = head.size() + 4;
    biff::CRecordData sheet;
    sheet.U32(0).U8(0).U8(0).ShortText(u"Sheet1");  // visible worksheet
    biff::AppendRecord(head, biff::kBoundSheet, sheet);

    m_strings.AppendTo(head);
    biff::AppendRecord(head, biff::kEof, biff::CRecordData());
    biff::Patch32(head, nSheetOffsetAt, static_cast<uint32_t>(head.size()));

    AppendBof(head, kWorksheetSubstream);
    const bool bEmpty = nRows == 0 || nCols == 0;
    biff::CRecordData dimensions;
    dimensions.U32(0).U32(bEmpty ? 0 : nRows).U16(0).U16(static_cast<uint16_t>(bEmpty ? 0 : nCols)).U16(0);
    biff::AppendRecord(head, biff::kDimensions, dimensions);

    stream.cells = std::move(m_cells);
    m_cells.clear();

    // Grid lines, headers and zeros shown; the sheet selected; top-left at A1.
    biff::CRecordData window2;
    window2.U16(0x06B6).U16(0).U16(0).U16(0x40).U16(0).U16(0).U16(0).U16(0).U16(0);
    biff::AppendRecord(stream.tail, biff::kWindow2, window2);
    biff::AppendRecord(stream.tail, biff::kEof, biff::CRecordData());
    return stream;
}
