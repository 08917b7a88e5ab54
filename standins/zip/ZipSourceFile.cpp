/*
 * Opens the file to compress and takes its size, local DOS-packed write stamp and DOS attribute
 * bits from one GetFileInformationByHandle call. It then hands out the bytes in reads of the
 * caller's size.
 */
#include "standins/zip/ZipSourceFile.h"

namespace {

constexpr DWORD kDosAttributeBits =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

ZipDosStamp DosStampOf(const FILETIME& ftWrite) {
    ZipDosStamp stamp;
    FILETIME ftLocal;
    WORD wDate = 0, wTime = 0;
    // If either conversion fails, the default ZipDosStamp is returned whole, so date and time
    // never come from different sources.
    if (FileTimeToLocalFileTime(&ftWrite, &ftLocal) && FileTimeToDosDateTime(&ftLocal, &wDate, &wTime)) {
        stamp.nDate = wDate;
        stamp.nTime = wTime;
    }
    return stamp;
}

}  // namespace

bool CZipSourceFile::Open(const char* pszPath) {
    m_hFile.Reset(CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!m_hFile.IsValid() || !GetFileInformationByHandle(m_hFile, &info)) {
        m_dwLastError = GetLastError();
        return false;
    }
    // Example: high 1 and low 0 give 4294967296, one more than MakeZipFile accepts.
    m_nSize = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    m_stamp = DosStampOf(info.ftLastWriteTime);
    m_nDosAttributes = info.dwFileAttributes & kDosAttributeBits;
    return true;
}

bool CZipSourceFile::Read(void* pBuffer, DWORD nSize, DWORD& nRead) {
    nRead = 0;
    if (ReadFile(m_hFile, pBuffer, nSize, &nRead, nullptr)) return true;
    m_dwLastError = GetLastError();
    return false;
}
