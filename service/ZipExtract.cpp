/*
 * Extracts each entry of a zip archive with minizip into a folder and hashes every extracted file.
 * ExtractZip opens the archive and walks its central directory, checking each name with
 * SafeEntryName before any path is built. Entries ending in "/" only create folders. Every other
 * entry goes to ExtractCurrent, which streams the data in 64 KiB chunks to both the output file
 * and a CSha256.
 */
#include "service/ZipExtract.h"

#include <unzip.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "service/Sha256.h"

namespace {

// Deleter for the unique_ptr in ExtractZip, so the archive is closed on every return path.
struct CZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};

// Rejects an empty name, a leading "/" and any component that is exactly "..". For example,
// "a/../b" fails at its second component, while "a..b" passes.
bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    size_t start = 0;
    // "<=" makes the text after the last slash a component too; after a trailing slash that is the
    // empty component.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// The current entry into path; false with the reason in error.
bool ExtractCurrent(unzFile zip, const std::string& name, const std::string& path, std::string& sha256,
                    std::string& error) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        error = "cannot open the entry " + name;
        return false;
    }
    // If the file cannot be opened, the writes below do nothing and the failed stream is reported
    // at the !out check.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    CSha256 hash;
    char buf[65536];
    int n = 0;
    // Zero ends the entry; a negative value is a read error and stays in n for the check after
    // closing.
    while ((n = unzReadCurrentFile(zip, buf, sizeof buf)) > 0) {
        out.write(buf, n);
        hash.Update(buf, static_cast<size_t>(n));
    }
    // Closing the entry checks its CRC once it has been read to the end.
    const int closed = unzCloseCurrentFile(zip);
    // Closing flushes, so a failed final write also shows in !out.
    out.close();
    if (n < 0 || closed != UNZ_OK) {
        error = "the entry " + name + " is damaged";
        return false;
    }
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    sha256 = hash.Hex();
    return true;
}

}  // namespace

bool ExtractZip(const std::string& archivePath, const std::string& folder,
                std::vector<std::pair<std::string, std::string>>& files, std::string& error) {
    // Null when the file is missing or is not a zip archive.
    std::unique_ptr<void, CZipCloser> zip(unzOpen64(archivePath.c_str()));
    if (!zip) {
        error = "not a zip archive";
        return false;
    }
    // Only UNZ_END_OF_LIST_OF_FILE ends the walk; any other code that is not UNZ_OK counts as a
    // damaged directory.
    for (int at = unzGoToFirstFile(zip.get()); at != UNZ_END_OF_LIST_OF_FILE; at = unzGoToNextFile(zip.get())) {
        if (at != UNZ_OK) {
            error = "the archive's directory is damaged";
            return false;
        }
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = "the archive's directory is damaged";
            return false;
        }
        const std::string entry = name;
        if (!SafeEntryName(entry)) {
            error = "the entry name " + entry + " leaves the folder";
            return false;
        }
        const std::string path = folder + "/" + entry;
        std::error_code ec;
        // Folder entries are created but never added to files. A folder that cannot be made shows
        // up later as a write failure of a file inside it.
        if (entry.back() == '/') {
            std::filesystem::create_directories(path, ec);
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        std::string sha256;
        // On failure, files extracted so far stay on disk and in files.
        if (!ExtractCurrent(zip.get(), entry, path, sha256, error)) return false;
        files.emplace_back(path, sha256);
    }
    return true;
}
