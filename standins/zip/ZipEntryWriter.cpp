/*
 * Produces an archive of exactly one deflated entry. Begin writes the local header with CRC and
 * sizes zeroed. Add feeds data through raw deflate while keeping a running CRC-32 and both byte
 * counts. Finish flushes deflate, patches the three fields through Overwrite, and appends the
 * central directory and end record. Calls must come as Begin, any number of Adds, then Finish. All
 * compressed output passes through one 64 KiB buffer straight to the output.
 */
#include "standins/zip/ZipEntryWriter.h"

#include <algorithm>
#include <climits>

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint64_t kSizesOffsetInLocalHeader = 14;  // CRC, compressed size, uncompressed size
constexpr uint16_t kVersion = 20;                   // 2.0: deflate; host 0, names and attributes as on DOS
constexpr uint16_t kMethodDeflate = 8;
constexpr uint64_t kMaxField32 = 0xFFFFFFFFu;
constexpr size_t kCompressedChunk = 64 * 1024;

// Little-endian, like every archive field: Put16(0x1234) pushes 0x34 then 0x12, and bits above 16
// are dropped.
void Put16(std::vector<unsigned char>& out, uint32_t n) {
    out.push_back(static_cast<unsigned char>(n));
    out.push_back(static_cast<unsigned char>(n >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t n) {
    Put16(out, n & 0xFFFF);
    Put16(out, n >> 16);
}

}  // namespace

CZipEntryWriter::CZipEntryWriter(IZipOutput& output) : m_output(output), m_compressed(kCompressedChunk) {}

CZipEntryWriter::~CZipEntryWriter() {
    if (m_bStreamOpen) deflateEnd(&m_stream);
}

ZipWriteStatus CZipEntryWriter::Begin(const std::string& strName, ZipDosStamp stamp, uint32_t nDosAttributes) {
    // Both the local and the central header store the name's length in 16 bits.
    if (strName.size() > 0xFFFF) return ZipWriteStatus::TooLarge;
    m_strName = strName;
    m_stamp = stamp;
    m_nDosAttributes = nDosAttributes;
    m_nCrc = static_cast<uint32_t>(crc32(0, nullptr, 0));

    // Raw deflate (no zlib wrapper), as the archive format stores it.
    if (deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipWriteStatus::DeflateFailed;
    // Set only after a successful init, so the destructor calls deflateEnd only on a stream that
    // deflateInit2 set up.
    m_bStreamOpen = true;

    // CRC and sizes are zero until Finish knows them.
    std::vector<unsigned char> header;
    Put32(header, kLocalHeaderSignature);
    Put16(header, kVersion);
    Put16(header, 0);
    Put16(header, kMethodDeflate);
    Put16(header, m_stamp.nTime);
    Put16(header, m_stamp.nDate);
    Put32(header, 0);
    Put32(header, 0);
    Put32(header, 0);
    Put16(header, static_cast<uint32_t>(m_strName.size()));
    Put16(header, 0);
    header.insert(header.end(), m_strName.begin(), m_strName.end());
    return m_output.Append(header.data(), header.size()) ? ZipWriteStatus::Ok : ZipWriteStatus::OutputFailed;
}

ZipWriteStatus CZipEntryWriter::Add(const void* pData, size_t nSize) {
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    while (nSize > 0) {
        // zlib counts in uInt; take the data in pieces it can count.
        const uInt nPiece = static_cast<uInt>(std::min<size_t>(nSize, UINT_MAX));
        // Checked before counting, so a refused piece leaves the counters unchanged; the
        // uncompressed size field has 32 bits.
        if (m_nUncompressed + nPiece > kMaxField32) return ZipWriteStatus::TooLarge;
        m_nUncompressed += nPiece;
        m_nCrc = static_cast<uint32_t>(crc32(m_nCrc, p, nPiece));
        m_stream.next_in = const_cast<Bytef*>(p);
        m_stream.avail_in = nPiece;
        // next_in points into the caller's buffer, so Deflate must consume all of it before Add
        // moves on or returns.
        const ZipWriteStatus status = Deflate(Z_NO_FLUSH);
        if (status != ZipWriteStatus::Ok) return status;
        p += nPiece;
        nSize -= nPiece;
    }
    return ZipWriteStatus::Ok;
}

ZipWriteStatus CZipEntryWriter::Finish() {
    m_stream.next_in = nullptr;
    m_stream.avail_in = 0;
    const ZipWriteStatus status = Deflate(Z_FINISH);
    if (status != ZipWriteStatus::Ok) return status;

    std::vector<unsigned char> sizes;
    Put32(sizes, m_nCrc);
    Put32(sizes, static_cast<uint32_t>(m_nCompressed));
    Put32(sizes, static_cast<uint32_t>(m_nUncompressed));
    // These bytes sit 14 bytes into the local header, which starts at offset 0. Overwrite returns
    // to the end, so the directory is appended after the data.
    if (!m_output.Overwrite(kSizesOffsetInLocalHeader, sizes.data(), sizes.size())) return ZipWriteStatus::OutputFailed;

    // The entry starts the archive, so the directory follows its data directly.
    const uint64_t nDirectoryOffset = kLocalHeaderBytes + m_strName.size() + m_nCompressed;
    std::vector<unsigned char> tail;
    Put32(tail, kCentralHeaderSignature);
    Put16(tail, kVersion);
    Put16(tail, kVersion);
    Put16(tail, 0);
    Put16(tail, kMethodDeflate);
    Put16(tail, m_stamp.nTime);
    Put16(tail, m_stamp.nDate);
    // The central header holds CRC and both sizes in the same order as the local header, so the
    // patched bytes are reused as they stand.
    tail.insert(tail.end(), sizes.begin(), sizes.end());
    Put16(tail, static_cast<uint32_t>(m_strName.size()));
    Put16(tail, 0);  // extra field
    Put16(tail, 0);  // comment
    Put16(tail, 0);  // disk
    Put16(tail, 0);  // internal attributes
    Put32(tail, m_nDosAttributes);
    Put32(tail, 0);  // the local header's offset
    tail.insert(tail.end(), m_strName.begin(), m_strName.end());
    // Counts only the central header, 46 fixed bytes plus the name, taken before the end record is
    // appended.
    const uint32_t nDirectoryBytes = static_cast<uint32_t>(tail.size());

    Put32(tail, kEndRecordSignature);
    Put16(tail, 0);
    Put16(tail, 0);
    Put16(tail, 1);
    Put16(tail, 1);
    Put32(tail, nDirectoryBytes);
    Put32(tail, static_cast<uint32_t>(nDirectoryOffset));
    Put16(tail, 0);
    return m_output.Append(tail.data(), tail.size()) ? ZipWriteStatus::Ok : ZipWriteStatus::OutputFailed;
}

ZipWriteStatus CZipEntryWriter::Deflate(int nFlush) {
    for (;;) {
        m_stream.next_out = m_compressed.data();
        m_stream.avail_out = static_cast<uInt>(m_compressed.size());
        const int nResult = deflate(&m_stream, nFlush);
        if (nResult == Z_STREAM_ERROR) return ZipWriteStatus::DeflateFailed;
        const ZipWriteStatus status = AppendCompressed(m_compressed.size() - m_stream.avail_out);
        if (status != ZipWriteStatus::Ok) return status;
        // With Z_FINISH the loop runs until deflate reports the stream's end. Otherwise, a call
        // that left output space free has taken all its input; a full buffer means more output may
        // be pending, so it loops again.
        if (nFlush == Z_FINISH ? nResult == Z_STREAM_END : m_stream.avail_out != 0) return ZipWriteStatus::Ok;
    }
}

ZipWriteStatus CZipEntryWriter::AppendCompressed(size_t nSize) {
    if (nSize == 0) return ZipWriteStatus::Ok;
    // The central directory's offset is the last 32-bit field to overflow.
    if (kLocalHeaderBytes + m_strName.size() + m_nCompressed + nSize > kMaxField32) return ZipWriteStatus::TooLarge;
    m_nCompressed += nSize;
    return m_output.Append(m_compressed.data(), nSize) ? ZipWriteStatus::Ok : ZipWriteStatus::OutputFailed;
}
