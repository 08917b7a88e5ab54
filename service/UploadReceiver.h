#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/RecordCipher.h"
#include "service/Sha256.h"

// A POST to "/upload" or below it is an upload: its body is a file in plaintext blocks of 1055
// bytes, each encrypted on its own, and its headers "FILE_NAME" and "COMPRESS_YN" describe it.
bool IsUploadPath(const std::string& path);

// What the service made of one upload.
struct CUploadOutcome {
    uint64_t nBlocks = 0;     // encrypted blocks received, a partial last one included
    bool bDecryptOk = false;  // every block decrypted, each but the last to a full plaintext block
    std::vector<std::pair<std::string, std::string>> stored;  // path and SHA-256 (hex) of each file kept
    std::string strVerdict;  // "[00] ..." when the upload checks out, else "[NN]ERROR reason"
};

// Takes an upload body as it arrives, decrypts it block by block into a file of its own folder
// (nothing of the size of the body is held in memory) and, at the end, checks the length, names
// the file after FILE_NAME and unpacks it when COMPRESS_YN is "Y". The plaintext is kept only when
// the whole body arrived and decrypted.
class CUploadReceiver {
public:
    // folder: a new, empty folder for this upload's files; cipher may be null (nothing decrypts).
    CUploadReceiver(std::shared_ptr<CRecordCipher> cipher, std::string folder);
    void Take(const char* data, size_t n);
    // announced: the request's Content-Length, -1 when it had none; received: body bytes read.
    CUploadOutcome Finish(int64_t announced, uint64_t received, const std::string& fileName,
                          const std::string& compress);

private:
    void DecryptBlock();
    void AppendPlaintext();
    void Keep(const std::string& name, const std::string& compress, CUploadOutcome& outcome);

    std::shared_ptr<CRecordCipher> m_pCipher;
    std::string m_strFolder;
    std::string m_strPlainPath;  // the plaintext while it arrives
    std::ofstream m_plain;
    CSha256 m_hash;
    size_t m_nCipherBlock = 0;  // encrypted size of a full block
    std::string m_strBlock;     // the block being assembled
    uint64_t m_nBlocks = 0;
    uint64_t m_nPlainBytes = 0;
    bool m_bShortBlockSeen = false;
    std::string m_strDecryptError;
};
