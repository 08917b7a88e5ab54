#include "standins/excelconv/SharedStrings.h"

#include "standins/excelconv/BiffRecords.h"

#include <algorithm>

namespace {

constexpr uint8_t kUtf16Chars = 0x01;
constexpr size_t kStringHeader = 3;  // character count and flags
constexpr uint32_t kMinBucket = 8;   // strings per EXTSST entry
constexpr uint32_t kMaxBuckets = 128;

// Writes SST data into consecutive records: a string's header never straddles two records, and
// where its characters go on in a CONTINUE record, that record starts with the flags byte again.
class CSstWriter {
public:
    explicit CSstWriter(std::vector<uint8_t>& stream) : m_stream(stream) {}

    biff::CRecordData& Data() { return m_data; }
    size_t Room() const { return biff::kMaxRecordData - m_data.Size(); }
    // Stream offset of the next byte written, and its offset inside its record (header included).
    uint32_t StreamOffset() const { return static_cast<uint32_t>(m_stream.size() + 4 + m_data.Size()); }
    uint16_t RecordOffset() const { return static_cast<uint16_t>(4 + m_data.Size()); }

    void NextRecord() {
        biff::AppendRecord(m_stream, m_bFirst ? biff::kSst : biff::kContinue, m_data);
        m_bFirst = false;
        m_data = biff::CRecordData();
    }

    // Moves on to a new record unless the header and the first character fit in this one.
    void MakeRoomFor(const std::u16string& text) {
        if (Room() < kStringHeader + (text.empty() ? 0 : 2)) NextRecord();
    }

    void String(const std::u16string& text) {
        MakeRoomFor(text);
        m_data.U16(static_cast<uint16_t>(text.size())).U8(kUtf16Chars);
        size_t nDone = 0;
        while (nDone < text.size()) {
            if (Room() < 2) {
                NextRecord();
                m_data.U8(kUtf16Chars);
            }
            const size_t nChars = std::min(Room() / 2, text.size() - nDone);
            m_data.Chars(text.data() + nDone, nChars);
            nDone += nChars;
        }
    }

    void Finish() { NextRecord(); }

private:
    std::vector<uint8_t>& m_stream;
    biff::CRecordData m_data;
    bool m_bFirst = true;
};

}  // namespace

uint32_t CSharedStrings::Use(const std::u16string& text) {
    ++m_nUses;
    const auto inserted = m_indexOf.emplace(text, static_cast<uint32_t>(m_texts.size()));
    if (inserted.second) m_texts.push_back(&inserted.first->first);
    return inserted.first->second;
}

void CSharedStrings::AppendTo(std::vector<uint8_t>& stream) const {
    const uint32_t nBucket = std::max(kMinBucket, (UniqueCount() + kMaxBuckets - 1) / kMaxBuckets);
    biff::CRecordData index;
    index.U16(static_cast<uint16_t>(nBucket));

    CSstWriter writer(stream);
    writer.Data().U32(m_nUses).U32(UniqueCount());
    for (uint32_t i = 0; i < UniqueCount(); ++i) {
        const std::u16string& text = *m_texts[i];
        if (i % nBucket == 0) {
            // The entry names where the string's header lands, so the record is chosen first.
            writer.MakeRoomFor(text);
            index.U32(writer.StreamOffset()).U16(writer.RecordOffset()).U16(0);
        }
        writer.String(text);
    }
    writer.Finish();
    biff::AppendRecord(stream, biff::kExtSst, index);
}
