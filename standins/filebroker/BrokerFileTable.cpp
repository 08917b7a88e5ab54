/*
 * Implements the serialised write and close of one broker file and the token table that maps
 * positive tokens to shared file objects under one mutex.
 */
#include "BrokerFileTable.h"

bool CBrokerFile::Write(const BYTE* pData, DWORD dwLength) {
    std::lock_guard<std::mutex> lock(m_mtxFile);
    if (!m_hFile.IsValid() || m_bRefuseWrites) return false;
    // WriteFile may write less than asked, so the loop goes on from where it stopped; a zero-byte
    // write counts as failure, which keeps it from spinning.
    while (dwLength > 0) {
        DWORD dwWritten = 0;
        if (!WriteFile(m_hFile, pData, dwLength, &dwWritten, nullptr) || dwWritten == 0) return false;
        pData += dwWritten;
        dwLength -= dwWritten;
    }
    return true;
}

void CBrokerFile::Close() {
    std::lock_guard<std::mutex> lock(m_mtxFile);
    m_hFile.Close();
}

LONG CBrokerFileTable::Add(std::shared_ptr<CBrokerFile> pFile) {
    std::lock_guard<std::mutex> lock(m_mtxTable);
    // Tokens stay positive: 0 is the client's "nothing opened yet", -1 its "no file".
    LONG nToken;
    do {
        nToken = m_nNextToken;
        // After MAXLONG the counter wraps to 1, and the loop skips tokens still in the table; with
        // token 1 still open, the next one after MAXLONG is 2.
        m_nNextToken = (m_nNextToken == MAXLONG) ? 1 : m_nNextToken + 1;
    } while (m_mapFiles.count(nToken) != 0);
    m_mapFiles.emplace(nToken, std::move(pFile));
    return nToken;
}

std::shared_ptr<CBrokerFile> CBrokerFileTable::Find(LONG nToken) {
    std::lock_guard<std::mutex> lock(m_mtxTable);
    auto it = m_mapFiles.find(nToken);
    return it == m_mapFiles.end() ? nullptr : it->second;
}

std::shared_ptr<CBrokerFile> CBrokerFileTable::Remove(LONG nToken) {
    std::lock_guard<std::mutex> lock(m_mtxTable);
    auto it = m_mapFiles.find(nToken);
    if (it == m_mapFiles.end()) return nullptr;
    // Moved out before the erase, so the caller gets the table's reference and the file closes
    // only when the last holder lets go.
    auto pFile = std::move(it->second);
    m_mapFiles.erase(it);
    return pFile;
}
