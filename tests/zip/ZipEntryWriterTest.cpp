// The one-entry archive writer, read back by an independent walk over the records (end record,
// central directory, local header) and inflated with zlib; and its answers when the output fails.
#include "standins/zip/ZipEntryWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The archive in memory. Fails the call numbered m_nFailAt (0-based) and counts every call.
class CMemoryOutput : public IZipOutput {
public:
    explicit CMemoryOutput(int nFailAt = -1) : m_nFailAt(nFailAt) {}
    bool Append(const unsigned char* pData, size_t nSize) override {
        if (m_nCalls++ == m_nFailAt) return false;
        m_bytes.insert(m_bytes.end(), pData, pData + nSize);
        return true;
    }
    bool Overwrite(uint64_t nOffset, const unsigned char* pData, size_t nSize) override {
        if (m_nCalls++ == m_nFailAt) return false;
        if (nOffset + nSize > m_bytes.size()) return false;
        std::memcpy(m_bytes.data() + nOffset, pData, nSize);
        return true;
    }
    std::vector<unsigned char> m_bytes;
    int m_nCalls = 0;

private:
    int m_nFailAt;
};

uint32_t Le16(const std::vector<unsigned char>& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t Le32(const std::vector<unsigned char>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

// What a reader finds in the archive, each field checked against its twin where there is one.
struct ReadBack {
    std::string name;
    uint32_t time = 0, date = 0, attributes = 0, flags = 0, method = 0;
    std::vector<unsigned char> data;
};

ReadBack ReadArchive(const std::vector<unsigned char>& zip) {
    ReadBack r;
    EXPECT_GE(zip.size(), 22u);
    if (zip.size() < 22) return r;
    const size_t end = zip.size() - 22;
    EXPECT_EQ(Le32(zip, end), 0x06054b50u);
    EXPECT_EQ(Le16(zip, end + 8), 1u);
    EXPECT_EQ(Le16(zip, end + 10), 1u);
    const size_t dir = Le32(zip, end + 16);
    EXPECT_EQ(dir + Le32(zip, end + 12), end);  // the directory ends where the end record starts

    EXPECT_EQ(Le32(zip, dir), 0x02014b50u);
    const uint32_t crc = Le32(zip, dir + 16), packed = Le32(zip, dir + 20), size = Le32(zip, dir + 24);
    const size_t nameLength = Le16(zip, dir + 28);
    EXPECT_EQ(Le32(zip, dir + 42), 0u);  // local header offset
    r.flags = Le16(zip, dir + 8);
    r.method = Le16(zip, dir + 10);
    r.time = Le16(zip, dir + 12);
    r.date = Le16(zip, dir + 14);
    r.attributes = Le32(zip, dir + 38);
    r.name.assign(zip.begin() + dir + 46, zip.begin() + dir + 46 + nameLength);

    // The local header repeats the directory's fields, sizes and CRC included (completed after
    // the data, no data descriptor).
    EXPECT_EQ(Le32(zip, 0), 0x04034b50u);
    EXPECT_EQ(Le16(zip, 6), r.flags);
    EXPECT_EQ(Le16(zip, 8), r.method);
    EXPECT_EQ(Le16(zip, 10), r.time);
    EXPECT_EQ(Le16(zip, 12), r.date);
    EXPECT_EQ(Le32(zip, 14), crc);
    EXPECT_EQ(Le32(zip, 18), packed);
    EXPECT_EQ(Le32(zip, 22), size);
    EXPECT_EQ(Le16(zip, 26), nameLength);
    EXPECT_EQ(std::string(zip.begin() + 30, zip.begin() + 30 + nameLength), r.name);
    const size_t dataAt = 30 + nameLength + Le16(zip, 28);
    EXPECT_EQ(dataAt + packed, dir);

    z_stream s{};
    EXPECT_EQ(inflateInit2(&s, -MAX_WBITS), Z_OK);
    r.data.resize(size + 1);  // one byte more: room to notice data beyond the stated size
    s.next_in = const_cast<Bytef*>(zip.data() + dataAt);
    s.avail_in = packed;
    s.next_out = r.data.data();
    s.avail_out = size + 1;
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(s.total_out, size);
    EXPECT_EQ(s.avail_in, 0u);
    inflateEnd(&s);
    r.data.resize(size);
    EXPECT_EQ(crc32(0, r.data.data(), size), crc);
    return r;
}

std::vector<unsigned char> MixedData(size_t nSize) {
    std::mt19937 rng(949);
    std::vector<unsigned char> out;
    const std::string line = "반복되는 줄 repeated line\r\n";
    while (out.size() < nSize) {
        for (int i = rng() % 5000; i > 0; --i) out.push_back(static_cast<unsigned char>(rng()));
        for (int i = rng() % 200; i > 0; --i) out.insert(out.end(), line.begin(), line.end());
    }
    out.resize(nSize);
    return out;
}

ZipWriteStatus WriteArchive(IZipOutput& output, const std::string& name, const std::vector<unsigned char>& data,
                            size_t nPiece, ZipDosStamp stamp = {}, uint32_t nAttributes = 0) {
    CZipEntryWriter writer(output);
    ZipWriteStatus status = writer.Begin(name, stamp, nAttributes);
    for (size_t at = 0; at < data.size() && status == ZipWriteStatus::Ok; at += nPiece)
        status = writer.Add(data.data() + at, std::min(nPiece, data.size() - at));
    return status == ZipWriteStatus::Ok ? writer.Finish() : status;
}

TEST(ZipEntryWriter, DataNameStampAndAttributesReadBack) {
    const struct {
        const char* label;
        std::string name;
        std::vector<unsigned char> data;
        size_t piece;
    } cases[] = {
        {"empty", "empty.txt", {}, 1},
        {"byte by byte", "a.txt", {'h', 'e', 'l', 'l', 'o'}, 1},
        {"pieces across the output buffer", "한글 자료.bin", MixedData(300000), 7777},
        {"one piece", "mixed.bin", MixedData(300000), 300000},
    };
    const ZipDosStamp stamp{(13 << 11) | (45 << 5) | 29, ((2024 - 1980) << 9) | (2 << 5) | 29};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CMemoryOutput output;
        ASSERT_EQ(WriteArchive(output, c.name, c.data, c.piece, stamp, 0x21), ZipWriteStatus::Ok);
        const ReadBack r = ReadArchive(output.m_bytes);
        EXPECT_EQ(r.name, c.name);  // bytes as given: CP949 stays CP949
        EXPECT_EQ(r.flags, 0u);     // no UTF-8 flag, no data descriptor
        EXPECT_EQ(r.method, 8u);
        EXPECT_EQ(r.time, stamp.nTime);
        EXPECT_EQ(r.date, stamp.nDate);
        EXPECT_EQ(r.attributes, 0x21u);
        EXPECT_EQ(r.data, c.data);
    }
}

TEST(ZipEntryWriter, AFailingOutputStopsTheWriteAtThatCall) {
    const std::vector<unsigned char> data = MixedData(200000);
    CMemoryOutput counting;
    ASSERT_EQ(WriteArchive(counting, "x.bin", data, 50000), ZipWriteStatus::Ok);
    ASSERT_GT(counting.m_nCalls, 3);  // header, some data, the patched sizes, the directory
    for (int failAt = 0; failAt < counting.m_nCalls; ++failAt) {
        CMemoryOutput output(failAt);
        EXPECT_EQ(WriteArchive(output, "x.bin", data, 50000), ZipWriteStatus::OutputFailed) << failAt;
        EXPECT_EQ(output.m_nCalls, failAt + 1) << "nothing is written after the failure";
    }
}

TEST(ZipEntryWriter, ANameBeyondItsFieldIsRefused) {
    CMemoryOutput output;
    CZipEntryWriter writer(output);
    EXPECT_EQ(writer.Begin(std::string(0x10000, 'n'), {}, 0), ZipWriteStatus::TooLarge);
    EXPECT_TRUE(output.m_bytes.empty());
}

}  // namespace
