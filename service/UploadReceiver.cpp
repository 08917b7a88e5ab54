/*
 * Receives an encrypted upload as a stream. Take cuts the incoming bytes into cipher-sized blocks,
 * and each full block is decrypted, appended to a plaintext part file and fed to a running
 * SHA-256. Finish decrypts the final partial block and judges length, decryption and write state;
 * only then does Keep rename the file and unpack it if asked. Finish runs once, after the last
 * Take, and removes the part file and, if it is empty, the folder.
 */
#include "service/UploadReceiver.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "service/ZipExtract.h"

namespace {

// The client reads the file in blocks of this many bytes and encrypts each on its own.
const size_t kPlainBlock = 1055;

bool PlainFileName(const std::string& name) {
    return name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool IsUploadPath(const std::string& path) { return path == "/upload" || path.compare(0, 8, "/upload/") == 0; }

CUploadReceiver::CUploadReceiver(std::shared_ptr<CRecordCipher> cipher, std::string folder)
    : m_pCipher(std::move(cipher)), m_strFolder(std::move(folder)) {
    // Without a cipher, blocks are still grouped and counted at kPlainBlock + 1 bytes, and the
    // first one fails in AppendPlaintext.
    m_nCipherBlock = m_pCipher ? static_cast<size_t>(m_pCipher->CipherSize(kPlainBlock)) : kPlainBlock + 1;
    m_strBlock.reserve(m_nCipherBlock);
    m_strPlainPath = m_strFolder + "/plaintext.part";
    // If the folder is missing, the stream opens bad and stays bad, which Finish reports as [50]
    // once decryption has passed.
    m_plain.open(m_strPlainPath, std::ios::binary | std::ios::trunc);
}

void CUploadReceiver::Take(const char* data, size_t n) {
    while (n > 0) {
        // Takes only what completes the current block. With a 1100-byte cipher block, 1000
        // buffered and 300 arriving, 100 bytes close the block for decryption and 200 start the
        // next.
        const size_t take = std::min(n, m_nCipherBlock - m_strBlock.size());
        m_strBlock.append(data, take);
        data += take;
        n -= take;
        if (m_strBlock.size() == m_nCipherBlock) DecryptBlock();
    }
}

// After the first failure later blocks are only counted: the first failure is the one reported.
void CUploadReceiver::DecryptBlock() {
    ++m_nBlocks;
    if (m_strDecryptError.empty()) AppendPlaintext();
    m_strBlock.clear();
}

// Decrypts the assembled block and appends its plaintext, or sets the decryption error.
void CUploadReceiver::AppendPlaintext() {
    const std::string where = "block " + std::to_string(m_nBlocks) + ": ";
    if (!m_pCipher) {
        m_strDecryptError = "this service runs without the record cipher (--cipher-config)";
        return;
    }
    // A block that decrypted to fewer than kPlainBlock bytes may only be the last, so any block
    // after it is an error.
    if (m_bShortBlockSeen) {
        m_strDecryptError = where + "follows a block of less than " + std::to_string(kPlainBlock) + " bytes";
        return;
    }
    std::string plain, error;
    if (!m_pCipher->Decrypt(m_strBlock.data(), m_strBlock.size(), plain, error)) {
        m_strDecryptError = where + error;
        return;
    }
    m_bShortBlockSeen = plain.size() < kPlainBlock;
    m_plain.write(plain.data(), static_cast<std::streamsize>(plain.size()));
    m_hash.Update(plain.data(), plain.size());
    m_nPlainBytes += plain.size();
}

CUploadOutcome CUploadReceiver::Finish(int64_t announced, uint64_t received, const std::string& fileName,
                                       const std::string& compress) {
    // Empty body: no blocks, no decryption error, so an announced length of 0 goes on to Keep.
    if (!m_strBlock.empty()) DecryptBlock();
    m_plain.close();
    CUploadOutcome outcome;
    outcome.nBlocks = m_nBlocks;
    outcome.bDecryptOk = m_strDecryptError.empty();
    // The first failing check decides the verdict: missing Content-Length, then length mismatch,
    // then decryption, then write state. With 5000 bytes announced and 4000 received, the verdict
    // is [10] even if decryption also failed.
    if (announced < 0)
        outcome.strVerdict = "[10]ERROR the request has no Content-Length";
    else if (received != static_cast<uint64_t>(announced))
        outcome.strVerdict = "[10]ERROR received " + std::to_string(received) + " of the announced " +
                             std::to_string(announced) + " bytes";
    else if (!outcome.bDecryptOk)
        outcome.strVerdict = "[20]ERROR " + m_strDecryptError;
    else if (!m_plain)
        outcome.strVerdict = "[50]ERROR cannot write " + m_strPlainPath;
    else
        Keep(fileName, compress, outcome);

    std::error_code ec;
    std::filesystem::remove(m_strPlainPath, ec);
    // Removing a non-empty folder fails into ec and is ignored, so a folder holding kept files
    // stays.
    std::filesystem::remove(m_strFolder, ec);  // only when nothing was kept (it is then empty)
    return outcome;
}

// Names the plaintext after the file and unpacks an archive; sets the verdict.
void CUploadReceiver::Keep(const std::string& name, const std::string& compress, CUploadOutcome& outcome) {
    if (name.empty() || compress.empty()) {
        outcome.strVerdict =
            std::string("[30]ERROR the request has no ") + (name.empty() ? "FILE_NAME" : "COMPRESS_YN");
        return;
    }
    if (compress != "Y" && compress != "N") {
        outcome.strVerdict = "[30]ERROR COMPRESS_YN is neither Y nor N: " + compress;
        return;
    }
    if (!PlainFileName(name)) {
        outcome.strVerdict = "[30]ERROR FILE_NAME is not a plain file name: " + name;
        return;
    }
    // The archive keeps the name the client gives its archives: the file's name and ".zip".
    const std::string path = m_strFolder + "/" + name + (compress == "Y" ? ".zip" : "");
    if (std::rename(m_strPlainPath.c_str(), path.c_str()) != 0) {
        outcome.strVerdict = "[50]ERROR cannot store " + path;
        return;
    }
    // The hash was computed while the plaintext was written, so it matches the stored file without
    // reading it back; Hex ends the digest here.
    outcome.stored.emplace_back(path, m_hash.Hex());
    std::string error;
    // ExtractZip adds to stored; on failure the archive's own entry, already in stored, remains.
    if (compress == "Y" && !ExtractZip(path, m_strFolder + "/unzipped", outcome.stored, error)) {
        outcome.strVerdict = "[40]ERROR " + error;
        return;
    }
    outcome.strVerdict = "[00] upload checked, " + std::to_string(m_nPlainBytes) + " bytes";
}
