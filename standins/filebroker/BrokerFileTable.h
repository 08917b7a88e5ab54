// The files a broker object has open for its client, known to the client only by tokens.
// A token is a positive VT_I4 value that is never reused within the object, so a stale or
// made-up token finds nothing; kernel handles never leave the server.
#pragma once

#include <windows.h>

#include "framework/Owners.h"

#include <map>
#include <memory>
#include <mutex>

// One open file. Writes and the close are serialised, so closing waits for a write in progress
// and a write after the close fails instead of reaching a recycled handle.
class CBrokerFile {
public:
    explicit CBrokerFile(CKernelHandle hFile, bool bRefuseWrites = false)
        : m_hFile(std::move(hFile)), m_bRefuseWrites(bRefuseWrites) {}
    ~CBrokerFile() { Close(); }
    CBrokerFile(const CBrokerFile&) = delete;
    CBrokerFile& operator=(const CBrokerFile&) = delete;

    bool Write(const BYTE* pData, DWORD dwLength);
    void Close();

private:
    std::mutex m_mtxFile;
    CKernelHandle m_hFile;
    const bool m_bRefuseWrites;
};

class CBrokerFileTable {
public:
    // Enters the file; returns its token.
    LONG Add(std::shared_ptr<CBrokerFile> pFile);
    // The file of the token, or null.
    std::shared_ptr<CBrokerFile> Find(LONG nToken);
    // Takes the file out of the table; null when the token is unknown.
    std::shared_ptr<CBrokerFile> Remove(LONG nToken);

private:
    std::mutex m_mtxTable;
    std::map<LONG, std::shared_ptr<CBrokerFile>> m_mapFiles;
    LONG m_nNextToken = 1;
};
