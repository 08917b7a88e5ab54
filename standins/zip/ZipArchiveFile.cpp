/*
 * Writes the archive through a handle held open from Create until Keep or destruction. Failures
 * return false and keep the system error code for LastError. Overwrite patches earlier bytes and
 * then moves back to the end, so later Appends continue the archive. If the object is destroyed
 * while the handle is still open, the file is closed and deleted; Keep closes the handle first,
 * which leaves the file in place.
 */
#include "standins/zip/ZipArchiveFile.h"

#include <algorithm>

CZipArchiveFile::~CZipArchiveFile() {
    if (m_hFile.IsValid()) {
        m_hFile.Close();
        DeleteFileA(m_strPath.c_str());
    }
}

bool CZipArchiveFile::Create() {
    // No sharing while it is written: a path that is also the source file is refused here
    // (the source is open), before anything is truncated.
    m_hFile.Reset(
        CreateFileA(m_strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (m_hFile.IsValid()) return true;
    m_dwLastError = GetLastError();
    return false;
}

bool CZipArchiveFile::Append(const unsigned char* pData, size_t nSize) { return WriteAll(pData, nSize); }

bool CZipArchiveFile::Overwrite(uint64_t nOffset, const unsigned char* pData, size_t nSize) {
    return MoveTo(nOffset, FILE_BEGIN) && WriteAll(pData, nSize) && MoveTo(0, FILE_END);
}

void CZipArchiveFile::Keep() { m_hFile.Close(); }

bool CZipArchiveFile::WriteAll(const unsigned char* pData, size_t nSize) {
    while (nSize > 0) {
        // WriteFile takes a DWORD count, so each call writes at most 1 GiB; a 3 GiB buffer takes
        // at least three calls.
        const DWORD nPiece = static_cast<DWORD>(std::min<size_t>(nSize, 1u << 30));
        DWORD nWritten = 0;
        if (!WriteFile(m_hFile, pData, nPiece, &nWritten, nullptr)) {
            m_dwLastError = GetLastError();
            return false;
        }
        // A successful write of zero bytes would make no progress and loop forever, so it is
        // reported as a full disk.
        if (nWritten == 0) {
            m_dwLastError = ERROR_HANDLE_DISK_FULL;
            return false;
        }
        pData += nWritten;
        nSize -= nWritten;
    }
    return true;
}

bool CZipArchiveFile::MoveTo(uint64_t nOffset, DWORD dwMethod) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(nOffset);
    if (SetFilePointerEx(m_hFile, position, nullptr, dwMethod)) return true;
    m_dwLastError = GetLastError();
    return false;
}
