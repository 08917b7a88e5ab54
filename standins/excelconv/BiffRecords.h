// Records of a workbook stream: a 16-bit type, a 16-bit length and at most 8,224 bytes of data,
// all numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace biff {

constexpr size_t kMaxRecordData = 8224;

enum RecordType : uint16_t {
    kEof = 0x000A,
    kDateMode = 0x0022,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kContinue = 0x003C,
    kFont = 0x0031,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

// Data of one record under construction.
class CRecordData {
public:
    CRecordData& U8(uint8_t n);
    CRecordData& U16(uint16_t n);
    CRecordData& U32(uint32_t n);
    CRecordData& F64(double d);
    // UTF-16 code units, little-endian, without a length.
    CRecordData& Chars(const char16_t* p, size_t nCount);
    // A short string with an 8-bit length, stored as UTF-16 (sheet and font names).
    CRecordData& ShortText(const std::u16string& text);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// Appends one record (header and data) to the stream. The data must fit one record.
void AppendRecord(std::vector<uint8_t>& stream, uint16_t nType, const uint8_t* pData, size_t nLength);
inline void AppendRecord(std::vector<uint8_t>& stream, uint16_t nType, const CRecordData& data) {
    AppendRecord(stream, nType, data.Bytes().data(), data.Size());
}

// Overwrites a 32-bit value at a position already written.
void Patch32(std::vector<uint8_t>& stream, size_t nPosition, uint32_t n);

}  // namespace biff
