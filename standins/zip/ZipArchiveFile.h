// The archive being written. Until Keep() is called the file counts as unfinished: when the
// object ends without it, the file is closed and removed, so a failed run leaves no half archive.
#pragma once

#include "framework/Owners.h"
#include "standins/zip/ZipEntryWriter.h"

#include <string>

class CZipArchiveFile : public IZipOutput {
public:
    explicit CZipArchiveFile(const char* pszPath) : m_strPath(pszPath) {}
    ~CZipArchiveFile() override;
    CZipArchiveFile(const CZipArchiveFile&) = delete;
    CZipArchiveFile& operator=(const CZipArchiveFile&) = delete;

    // Creates the file, replacing one of the same name; false with the reason in LastError().
    bool Create();
    bool Append(const unsigned char* pData, size_t nSize) override;
    bool Overwrite(uint64_t nOffset, const unsigned char* pData, size_t nSize) override;
    // The archive is complete: close it and leave it in place.
    void Keep();

    DWORD LastError() const { return m_dwLastError; }

private:
    bool WriteAll(const unsigned char* pData, size_t nSize);
    bool MoveTo(uint64_t nOffset, DWORD dwMethod);

    std::string m_strPath;
    CKernelHandle m_hFile;
    DWORD m_dwLastError = 0;
};
