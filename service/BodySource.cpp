/*
 * Implements the body sources behind CBodySource: a generated pattern, an in-memory text, a file
 * sent as it is, and a file encrypted record by record through a shared CRecordCipher. Each source
 * announces its Size() up front and copies bytes on demand from Read(offset). The record source
 * encrypts lazily, holds only its current record and serves reads only in order. It can also spoil
 * one chosen record with Garble so that the record keeps its length but fails to decrypt.
 * Construction goes through the Make* functions, which return nullptr when the file cannot be
 * opened.
 */
#include "service/BodySource.h"

#include <algorithm>
#include <cstring>
#include <vector>

// For example, offset 300 gives byte 49 and offset 251 gives byte 0.
char PatternByte(uint64_t offset) { return static_cast<char>(offset % 251); }

namespace {

class CPatternBody : public CBodySource {
public:
    explicit CPatternBody(uint64_t size) : m_nSize(size) {}
    uint64_t Size() const override { return m_nSize; }
    size_t Read(uint64_t offset, char* buf, size_t n) override {
        // Clamps the count to the bytes left, so a read at offset == m_nSize returns 0. offset
        // must not exceed m_nSize, because the subtraction is unsigned.
        n = static_cast<size_t>(std::min<uint64_t>(n, m_nSize - offset));
        for (size_t i = 0; i < n; ++i) buf[i] = PatternByte(offset + i);
        return n;
    }

private:
    uint64_t m_nSize;
};

class CTextBody : public CBodySource {
public:
    explicit CTextBody(std::string text) : m_strText(std::move(text)) {}
    uint64_t Size() const override { return m_strText.size(); }
    size_t Read(uint64_t offset, char* buf, size_t n) override {
        // std::string::copy returns fewer than n bytes near the end. An offset beyond the text's
        // end makes it throw std::out_of_range.
        return m_strText.copy(buf, n, static_cast<size_t>(offset));
    }

private:
    std::string m_strText;
};

class CFileBody : public CBodySource {
public:
    CFileBody(std::ifstream file, uint64_t size) : m_file(std::move(file)), m_nSize(size) {}
    uint64_t Size() const override { return m_nSize; }
    size_t Read(uint64_t offset, char* buf, size_t n) override {
        n = static_cast<size_t>(std::min<uint64_t>(n, m_nSize - offset));
        // Seeks before every read, so these reads may come in any order. The method returns 0 when
        // the stream has failed.
        m_file.seekg(static_cast<std::streamoff>(offset));
        m_file.read(buf, static_cast<std::streamsize>(n));
        return m_file ? n : 0;
    }

private:
    std::ifstream m_file;
    uint64_t m_nSize;
};

// Spoils an encrypted record so that it no longer decrypts, keeping its length. Flipping bits of
// the last byte before the final cipher block breaks the padding for certain when the record has
// two blocks or more; a one-block record (no such byte) is changed until it fails.
void Garble(CRecordCipher& cipher, std::string& record) {
    if (record.empty()) return;
    // With two blocks or more, this is the last byte of the block before the final one; for a
    // 1616-byte record, at is 1599. A shorter record uses its own last byte.
    const size_t at = record.size() >= 32 ? record.size() - 17 : record.size() - 1;
    std::string plain, error;
    for (int mask = 0xFF; mask > 0; --mask) {
        record[at] = static_cast<char>(record[at] ^ mask);
        if (!cipher.Decrypt(record.data(), record.size(), plain, error)) return;
        record[at] = static_cast<char>(record[at] ^ mask);
    }
}

// Encrypts one record at a time, when the server first asks for a byte of it.
class CRecordFileBody : public CBodySource {
public:
    CRecordFileBody(std::ifstream file, uint64_t plainSize, std::shared_ptr<CRecordCipher> cipher,
                    uint64_t garbleRecord)
        : m_file(std::move(file)),
          m_nPlainSize(plainSize),
          m_pCipher(std::move(cipher)),
          m_nGarbleRecord(garbleRecord) {
        // Announces the encrypted length in advance. For example, 4000 plaintext bytes with
        // 1600-byte records give 2 * CipherSize(1600) + CipherSize(800). An empty file gives 0.
        const size_t rec = m_pCipher->PlainRecordSize();
        const uint64_t full = m_nPlainSize / rec, rest = m_nPlainSize % rec;
        m_nSize = full * m_pCipher->CipherSize(rec) + (rest ? m_pCipher->CipherSize(rest) : 0);
    }
    uint64_t Size() const override { return m_nSize; }
    size_t Read(uint64_t offset, char* buf, size_t n) override {
        // The record starts out empty at offset 0, so the first read at 0 triggers NextRecord. Any
        // offset that is neither inside the current record nor exactly at its end returns 0.
        if (offset < m_nRecordStart || offset >= m_nRecordStart + m_strRecord.size()) {
            if (offset != m_nRecordStart + m_strRecord.size() || !NextRecord())
                return 0;  // only sequential reads are served
        }
        const size_t at = static_cast<size_t>(offset - m_nRecordStart);
        // Copies only up to the record's end, so one read never spans two records; the caller asks
        // again for the rest.
        return m_strRecord.copy(buf, n, at);
    }

private:
    bool NextRecord() {
        m_nRecordStart += m_strRecord.size();
        std::vector<char> plain(m_pCipher->PlainRecordSize());
        m_file.read(plain.data(), static_cast<std::streamsize>(plain.size()));
        const size_t got = static_cast<size_t>(m_file.gcount());
        // A short final record is still encrypted. Only a read that yields nothing ends the body.
        if (got == 0) return false;
        m_file.clear();
        // An empty ciphertext counts as a failure.
        if (!m_pCipher->Encrypt(plain.data(), got, m_strRecord) || m_strRecord.empty()) return false;
        // The counter starts at 1 for the first record, so a garbleRecord of 0 never matches.
        if (++m_nRecords == m_nGarbleRecord) Garble(*m_pCipher, m_strRecord);
        return true;
    }

    std::ifstream m_file;
    uint64_t m_nPlainSize;
    std::shared_ptr<CRecordCipher> m_pCipher;
    uint64_t m_nGarbleRecord;
    uint64_t m_nRecords = 0;  // records encrypted so far
    uint64_t m_nSize = 0;
    uint64_t m_nRecordStart = 0;
    std::string m_strRecord;
};

bool OpenSized(const std::string& path, std::ifstream& file, uint64_t& size) {
    // Opens the file at its end so that tellg gives the size, then rewinds to the start.
    file.open(path, std::ios::binary | std::ios::ate);
    if (!file) return false;
    size = static_cast<uint64_t>(file.tellg());
    file.seekg(0);
    return true;
}

}  // namespace

std::unique_ptr<CBodySource> MakePatternBody(uint64_t size) { return std::make_unique<CPatternBody>(size); }

std::unique_ptr<CBodySource> MakeTextBody(std::string text) { return std::make_unique<CTextBody>(std::move(text)); }

std::unique_ptr<CBodySource> MakeFileBody(const std::string& path) {
    std::ifstream file;
    uint64_t size = 0;
    if (!OpenSized(path, file, size)) return nullptr;
    return std::make_unique<CFileBody>(std::move(file), size);
}

std::unique_ptr<CBodySource> MakeRecordFileBody(const std::string& path, std::shared_ptr<CRecordCipher> cipher,
                                                uint64_t garbleRecord) {
    std::ifstream file;
    uint64_t size = 0;
    // A null cipher also yields nullptr.
    if (!cipher || !OpenSized(path, file, size)) return nullptr;
    return std::make_unique<CRecordFileBody>(std::move(file), size, std::move(cipher), garbleRecord);
}
