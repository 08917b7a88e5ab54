// Writes an archive of one deflated entry, streaming: the data is compressed piece by piece as it
// arrives, and the sizes and checksum that the local header needs are filled in once the data has
// ended. No Zip64 records: every size and offset must fit the classic 32-bit fields.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the archive's bytes go.
class IZipOutput {
public:
    virtual ~IZipOutput() = default;
    // Adds bytes at the end.
    virtual bool Append(const unsigned char* pData, size_t nSize) = 0;
    // Replaces bytes already written at nOffset; the end stays where it was.
    virtual bool Overwrite(uint64_t nOffset, const unsigned char* pData, size_t nSize) = 0;
};

enum class ZipWriteStatus {
    Ok,
    OutputFailed,   // the output refused bytes
    TooLarge,       // a size, an offset or the name does not fit its field
    DeflateFailed,  // zlib refused (out of memory)
};

// Modification stamp in the MS-DOS packing: time (2-second units) and date.
struct ZipDosStamp {
    uint16_t nTime = 0;
    uint16_t nDate = (1 << 5) | 1;  // 1980-01-01, the earliest the packing can hold
};

class CZipEntryWriter {
public:
    explicit CZipEntryWriter(IZipOutput& output);
    ~CZipEntryWriter();
    CZipEntryWriter(const CZipEntryWriter&) = delete;
    CZipEntryWriter& operator=(const CZipEntryWriter&) = delete;

    // Starts the entry: the name's bytes as they stand (no UTF-8 flag) and the DOS attribute
    // bits kept as external attributes. Writes the local header with sizes still open.
    ZipWriteStatus Begin(const std::string& strName, ZipDosStamp stamp, uint32_t nDosAttributes);
    // Compresses the next piece of the entry's data.
    ZipWriteStatus Add(const void* pData, size_t nSize);
    // Ends the data, completes the local header, writes the central directory and end record.
    ZipWriteStatus Finish();

private:
    ZipWriteStatus Deflate(int nFlush);
    ZipWriteStatus AppendCompressed(size_t nSize);

    IZipOutput& m_output;
    z_stream m_stream{};
    bool m_bStreamOpen = false;
    std::vector<unsigned char> m_compressed;
    std::string m_strName;
    ZipDosStamp m_stamp;
    uint32_t m_nDosAttributes = 0;
    uint32_t m_nCrc = 0;
    uint64_t m_nUncompressed = 0;
    uint64_t m_nCompressed = 0;
};
