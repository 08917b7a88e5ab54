/*
 * Checks the byte stream that CWorkbookBuilder produces by cutting the joined head, cells and tail
 * into records, each a 4-byte header (little-endian type, then payload length) followed by its
 * payload. One test writes 3000 texts, a few longer than a record, reads the shared string table
 * back across CONTINUE records and holds its EXTSST index to the offsets it found. The other test
 * checks, for three sheet sizes, that the sheet entry points at a worksheet BOF right after the
 * globals' EOF, followed by DIMENSIONS holding the used range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "standins/excelconv/WorkbookBuilder.h"

namespace {

struct Record {
    size_t offset;  // of its header in the stream
    uint16_t type;
    std::vector<uint8_t> data;
};

// Little-endian reads; U32 joins two halves, so bytes 01 00 02 00 give 0x00020001.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }

// Headers lie back to back with no gaps, so the next record starts at at + 4 + length; a leftover
// piece shorter than a header ends the loop and fails the final check.
std::vector<Record> Records(const std::vector<uint8_t>& stream) {
    std::vector<Record> records;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        const uint16_t length = U16(&stream[at + 2]);
        EXPECT_LE(length, 8224u) << "record at " << at;
        EXPECT_LE(at + 4 + length, stream.size());
        records.push_back({at, U16(&stream[at]), {stream.begin() + at + 4, stream.begin() + at + 4 + length}});
        at += 4 + length;
    }
    EXPECT_EQ(at, stream.size());
    return records;
}

// The parts are joined in the order head, cells, tail, because the offsets checked in the tests
// count from the start of head.
std::vector<uint8_t> Whole(const CWorkbookStream& stream) {
    std::vector<uint8_t> bytes(stream.head);
    bytes.insert(bytes.end(), stream.cells.begin(), stream.cells.end());
    bytes.insert(bytes.end(), stream.tail.begin(), stream.tail.end());
    return bytes;
}

// Distinct texts of mixed lengths, a few far longer than one record.
std::u16string TextNumber(int i) {
    // The "#i" suffix keeps every text distinct: i = 39 gives 5039 '가' plus "#39", and i = 5 gives
    // 6 '가' plus "#5".
    std::u16string text(size_t(i % 40 == 39 ? 5000 + i : 1 + i % 23), u'가');
    const std::string number = std::to_string(i);
    text += u"#" + std::u16string(number.begin(), number.end());
    return text;
}

}  // namespace

TEST(WorkbookStream, SharedStringsContinueWithoutSplittingAndTheIndexFindsThem) {
    CWorkbookBuilder builder;
    const int kTexts = 3000;
    for (int i = 0; i < kTexts; ++i) builder.Text(uint32_t(i), 0, TextNumber(i));
    // This counts as one more use but adds no distinct string, hence kTexts + 1 uses against
    // kTexts strings below.
    builder.Text(0, 1, TextNumber(7));  // a second use shares the string
    const std::vector<uint8_t> stream = Whole(builder.Finish(kTexts, 2));
    const std::vector<Record> records = Records(stream);

    // Read the table back the way a reader must: string headers whole inside one record; where
    // characters go on in a CONTINUE record, it starts with the flags byte again.
    size_t first = 0;
    while (first < records.size() && records[first].type != 0x00FC) ++first;
    ASSERT_LT(first, records.size());
    ASSERT_GE(records[first].data.size(), 8u);
    EXPECT_EQ(U32(&records[first].data[0]), uint32_t(kTexts + 1));  // uses
    EXPECT_EQ(U32(&records[first].data[4]), uint32_t(kTexts));      // distinct strings
    // Reading starts at 8, just past the two counts.
    size_t r = first, at = 8;
    std::vector<size_t> starts;  // stream offset of each string's header
    std::vector<size_t> offsetsInRecord;
    size_t continues = 0;
    for (int i = 0; i < kTexts; ++i) {
        if (at == records[r].data.size()) {
            ++r, at = 0;
            ASSERT_EQ(records[r].type, 0x003C);
            ++continues;
        }
        // A header is the 2-byte character count plus the flags byte.
        ASSERT_LE(at + 3, records[r].data.size()) << "header of string " << i << " split";
        starts.push_back(records[r].offset + 4 + at);
        offsetsInRecord.push_back(4 + at);
        const uint16_t count = U16(&records[r].data[at]);
        ASSERT_EQ(records[r].data[at + 2], 0x01) << "UTF-16 characters";
        at += 3;
        std::u16string text;
        while (text.size() < count) {
            if (at == records[r].data.size()) {
                ++r, at = 0;
                ASSERT_EQ(records[r].type, 0x003C);
                ++continues;
                ASSERT_EQ(records[r].data[at++], 0x01) << "flags byte of a continued string";
            }
            ASSERT_LE(at + 2, records[r].data.size()) << "character split";
            text += char16_t(U16(&records[r].data[at]));
            at += 2;
        }
        ASSERT_EQ(text, TextNumber(i)) << i;
    }
    EXPECT_EQ(at, records[r].data.size());
    // More than 10 continuations show that the splitting was really exercised.
    EXPECT_GT(continues, 10u);

    // EXTSST: one entry per bucket of strings, naming where the bucket's first string starts.
    const Record& index = records[r + 1];
    ASSERT_EQ(index.type, 0x00FF);
    const uint16_t bucket = U16(&index.data[0]);
    EXPECT_GE(bucket, 8u);
    // The bucket size bounds the entry count: a bucket of 24 gives ceil(3000 / 24) = 125 entries,
    // within 128, while 8 would give 375.
    const size_t entries = (kTexts + bucket - 1) / bucket;
    EXPECT_LE(entries, 128u);
    ASSERT_EQ(index.data.size(), 2 + 8 * entries);
    for (size_t e = 0; e < entries; ++e) {
        // Each 8-byte entry holds the string's stream offset, then its offset within its record
        // counted from the record header, which is why 4 + at was noted.
        EXPECT_EQ(U32(&index.data[2 + 8 * e]), starts[e * bucket]) << e;
        EXPECT_EQ(U16(&index.data[6 + 8 * e]), offsetsInRecord[e * bucket]) << e;
    }
}

TEST(WorkbookStream, SheetEntryPointsAtTheWorksheetWithItsUsedRange) {
    struct Case {
        uint32_t rows, columns;
        uint32_t lastRow, lastColumn;  // DIMENSIONS: one past the last
    };
    // With 4 rows but no columns no cell is written, so the used range stays 0, 0.
    const Case cases[] = {{3, 2, 3, 2}, {0, 0, 0, 0}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        CWorkbookBuilder builder;
        // One number in the last cell makes the used range reach exactly rows by columns.
        if (c.columns > 0) builder.Number(c.rows - 1, c.columns - 1, 1.25);
        const std::vector<uint8_t> stream = Whole(builder.Finish(c.rows, c.columns));
        const std::vector<Record> records = Records(stream);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().type, 0x0809);
        EXPECT_EQ(U16(&records.front().data[2]), 0x0005);  // globals first

        // The sheet entry's first 4 bytes are a stream offset, which must land on a record header.
        uint32_t sheetAt = 0;
        for (const Record& record : records) {
            if (record.type == 0x0085) sheetAt = U32(&record.data[0]);
        }
        size_t bof = 0;
        while (bof < records.size() && records[bof].offset != sheetAt) ++bof;
        ASSERT_LT(bof, records.size()) << "sheet entry points between records";
        EXPECT_EQ(records[bof].type, 0x0809);
        EXPECT_EQ(U16(&records[bof].data[2]), 0x0010);  // worksheet
        EXPECT_EQ(records[bof - 1].type, 0x000A);       // after the globals' EOF
        ASSERT_EQ(records[bof + 1].type, 0x0200);
        const std::vector<uint8_t>& dims = records[bof + 1].data;
        EXPECT_EQ(U32(&dims[4]), c.lastRow);
        EXPECT_EQ(U16(&dims[10]), c.lastColumn);
        EXPECT_EQ(records.back().type, 0x000A);
    }
}
