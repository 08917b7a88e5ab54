/*
 * Builds workbook record bytes. CRecordData appends little-endian integers, doubles and UTF-16
 * text to its buffer through chained calls. AppendRecord frames such data with a four-byte type
 * and length header, and Patch32 overwrites a 32-bit value written earlier.
 */
#include "standins/excelconv/BiffRecords.h"

#include <cstring>
#include <stdexcept>

namespace biff {

CRecordData& CRecordData::U8(uint8_t n) {
    m_bytes.push_back(n);
    return *this;
}

// Low byte first: 0x1234 becomes 34 12.
CRecordData& CRecordData::U16(uint16_t n) {
    m_bytes.push_back(static_cast<uint8_t>(n));
    m_bytes.push_back(static_cast<uint8_t>(n >> 8));
    return *this;
}

CRecordData& CRecordData::U32(uint32_t n) {
    U16(static_cast<uint16_t>(n));
    return U16(static_cast<uint16_t>(n >> 16));
}

// The double's IEEE bits are copied out and written low word first.
CRecordData& CRecordData::F64(double d) {
    uint64_t n = 0;
    std::memcpy(&n, &d, sizeof(n));
    U32(static_cast<uint32_t>(n));
    return U32(static_cast<uint32_t>(n >> 32));
}

CRecordData& CRecordData::Chars(const char16_t* p, size_t nCount) {
    for (size_t i = 0; i < nCount; ++i) U16(static_cast<uint16_t>(p[i]));
    return *this;
}

// For example, u"Ab" becomes 02 01 41 00 62 00.
CRecordData& CRecordData::ShortText(const std::u16string& text) {
    U8(static_cast<uint8_t>(text.size()));
    U8(0x01);  // UTF-16 characters
    return Chars(text.data(), text.size());
}

void AppendRecord(std::vector<uint8_t>& stream, uint16_t nType, const uint8_t* pData, size_t nLength) {
    // The limit is checked before anything is appended, so the stream is unchanged when this
    // throws.
    if (nLength > kMaxRecordData) throw std::length_error("record data over 8224 bytes");
    const uint8_t header[4] = {static_cast<uint8_t>(nType), static_cast<uint8_t>(nType >> 8),
                               static_cast<uint8_t>(nLength), static_cast<uint8_t>(nLength >> 8)};
    stream.insert(stream.end(), header, header + 4);
    stream.insert(stream.end(), pData, pData + nLength);
}

void Patch32(std::vector<uint8_t>& stream, size_t nPosition, uint32_t n) {
    // at() throws std::out_of_range where the position has not been written yet.
    for (int i = 0; i < 4; ++i) stream.at(nPosition + size_t(i)) = static_cast<uint8_t>(n >> (8 * i));
}

}  // namespace biff
