/*
 * Drives one compression. It checks the paths, opens the source and checks its size, creates the
 * archive, then streams the source through the entry writer in 64 KiB reads and finishes the
 * entry. Every failure sets a sentence with the path, plus the system code where there is one, and
 * returns before Keep, so the archive's destructor deletes the partial file.
 */
#include "standins/zip/ZipFileMaker.h"

#include "platform/PathText.h"
#include "standins/zip/ZipArchiveFile.h"
#include "standins/zip/ZipEntryWriter.h"
#include "standins/zip/ZipErrorText.h"
#include "standins/zip/ZipSourceFile.h"

#include <vector>

namespace {

constexpr DWORD kReadPiece = 64 * 1024;            // the source is streamed, never held whole
constexpr uint64_t kMaxSourceBytes = 0xFFFFFFFFu;  // sizes are 32-bit fields without Zip64

const char kNoPath[] = "압축할 파일과 압축 파일의 경로가 필요합니다.";
const char kSourceOpen[] = "압축할 파일을 열 수 없습니다.";
const char kSourceTooLarge[] = "4GB 이상인 파일은 압축할 수 없습니다.";
const char kSourceRead[] = "압축할 파일을 읽지 못했습니다.";
const char kArchiveCreate[] = "압축 파일을 만들 수 없습니다.";
const char kArchiveWrite[] = "압축 파일을 쓰지 못했습니다.";
const char kArchiveTooLarge[] = "압축 파일이 4GB를 넘게 되어 만들 수 없습니다.";
const char kDeflateFailed[] = "파일을 압축하지 못했습니다.";

// Only OutputFailed carries a system code; DeflateFailed falls to the default text.
std::string WriteFailureText(ZipWriteStatus status, const CZipArchiveFile& archive, const char* pszArchive) {
    switch (status) {
        case ZipWriteStatus::OutputFailed: return ZipErrorText(kArchiveWrite, archive.LastError(), pszArchive);
        case ZipWriteStatus::TooLarge: return ZipErrorText(kArchiveTooLarge, pszArchive);
        default: return ZipErrorText(kDeflateFailed, pszArchive);
    }
}

}  // namespace

bool MakeZipFile(const char* pszSource, const char* pszArchive, std::string& strError) {
    if (pszSource == nullptr || pszArchive == nullptr || *pszSource == '\0' || *pszArchive == '\0') {
        strError = kNoPath;
        return false;
    }

    CZipSourceFile source;
    if (!source.Open(pszSource)) {
        strError = ZipErrorText(kSourceOpen, source.LastError(), pszSource);
        return false;
    }
    // Over 4 GiB, the entry's 32-bit size fields cannot hold the data, so the source is refused
    // before any archive is created.
    if (source.Size() > kMaxSourceBytes) {
        strError = ZipErrorText(kSourceTooLarge, pszSource);
        return false;
    }

    // The source is opened first, so an archive path naming the same file fails Create's unshared
    // open instead of truncating the source. archive is declared before writer, which holds a
    // reference to it and is therefore destroyed first.
    CZipArchiveFile archive(pszArchive);
    if (!archive.Create()) {
        strError = ZipErrorText(kArchiveCreate, archive.LastError(), pszArchive);
        return false;
    }

    CZipEntryWriter writer(archive);
    const std::string strName = GetFileNameFromPath(pszSource).str();
    ZipWriteStatus status = writer.Begin(strName, source.Stamp(), source.DosAttributes());
    std::vector<unsigned char> buffer(kReadPiece);
    DWORD nRead = 0;
    while (status == ZipWriteStatus::Ok) {
        if (!source.Read(buffer.data(), kReadPiece, nRead)) {
            strError = ZipErrorText(kSourceRead, source.LastError(), pszSource);
            return false;
        }
        // A successful read of zero bytes ends the data. A source that changed size after the Size
        // check is compressed as read, with Add enforcing the 32-bit limit.
        if (nRead == 0) break;
        status = writer.Add(buffer.data(), nRead);
    }
    if (status == ZipWriteStatus::Ok) status = writer.Finish();
    if (status != ZipWriteStatus::Ok) {
        strError = WriteFailureText(status, archive, pszArchive);
        return false;
    }
    // Closing the handle here is what stops the destructor from deleting the finished archive.
    archive.Keep();
    return true;
}
