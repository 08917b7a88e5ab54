// The file to compress: opened for reading while other programs may keep reading and writing it
// (the entry records exactly the bytes read), with the size, stamp and attributes it had when
// opened.
#pragma once

#include "framework/Owners.h"
#include "standins/zip/ZipEntryWriter.h"

#include <cstdint>

class CZipSourceFile {
public:
    // False when the file cannot be opened or examined; the reason is in LastError().
    bool Open(const char* pszPath);
    // The next piece into the buffer; nRead is 0 at the end. False on a read error.
    bool Read(void* pBuffer, DWORD nSize, DWORD& nRead);

    uint64_t Size() const { return m_nSize; }
    // The modification time in local time, DOS-packed; 1980-01-01 when outside the packing's range.
    ZipDosStamp Stamp() const { return m_stamp; }
    // The attribute bits that DOS knows (read-only, hidden, system, archive).
    uint32_t DosAttributes() const { return m_nDosAttributes; }
    DWORD LastError() const { return m_dwLastError; }

private:
    CKernelHandle m_hFile;
    uint64_t m_nSize = 0;
    ZipDosStamp m_stamp;
    uint32_t m_nDosAttributes = 0;
    DWORD m_dwLastError = 0;
};
