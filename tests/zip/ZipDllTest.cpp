// pemuMakeZipFile.dll under Wine, loaded and called the way the library does: the failures with
// their texts and what they leave on disk, the 4 GiB refusal, the 255-byte error text, and a
// success after a failure. The archives' format is checked from Linux by check_archives.py.
#include "ZipLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

ZipLibrary g_zip;

class ZipDll : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(g_zip.pfnMakeZip || g_zip.Load()) << "pemuMakeZipFile.dll or its exports not found";
        char szTemp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, szTemp), 0u);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_strDir = std::string(szTemp) + "zip-" + test->name() + "-" + std::to_string(GetCurrentProcessId()) + "\\";
        RemoveTree(m_strDir);
        ASSERT_TRUE(CreateDirectoryA(m_strDir.c_str(), nullptr)) << m_strDir;
    }

    void TearDown() override { RemoveTree(m_strDir); }

    static void RemoveTree(const std::string& strDir) {
        WIN32_FIND_DATAA found;
        HANDLE hFind = FindFirstFileA((strDir + "*").c_str(), &found);
        if (hFind != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") continue;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(strDir + name + "\\");
                else
                    DeleteFileA((strDir + name).c_str());
            } while (FindNextFileA(hFind, &found));
            FindClose(hFind);
        }
        RemoveDirectoryA(strDir.c_str());
    }

    std::string Path(const std::string& name) const { return m_strDir + name; }

    static void WriteBytes(const std::string& path, const std::string& content) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr));
        CloseHandle(h);
    }

    static std::string ReadBytes(const std::string& path) {
        std::string content;
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return content;
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
        CloseHandle(h);
        return content;
    }

    static DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }

    // The text as a caller gets it, in a 256-byte buffer followed by guard bytes that must stay.
    static std::string LastError() {
        char buffer[300];
        std::memset(buffer, 0x7F, sizeof buffer);
        g_zip.pfnLastError(buffer);
        const std::string text(buffer, strnlen(buffer, sizeof buffer));
        EXPECT_LE(text.size(), 255u);
        EXPECT_EQ(std::string(buffer + 256, 44), std::string(44, 0x7F)) << "written past the 256-byte buffer";
        return text;
    }

    std::string m_strDir;
};

TEST_F(ZipDll, FailuresGiveTheirTextAndLeaveNoArchive) {
    const std::string source = Path("source.txt");
    const std::string archive = Path("source.txt.zip");
    WriteBytes(source, "내용 content");
    ASSERT_TRUE(CreateDirectoryA(Path("folder").c_str(), nullptr));
    enum After { NoArchive, FolderStays, SourceIntact };
    const struct {
        const char* label;
        std::string source, archive, text;
        After after;
    } cases[] = {
        {"missing source", Path("absent.txt"), archive, "압축할 파일을 열 수 없습니다. [2]\n" + Path("absent.txt"),
         NoArchive},
        {"archive in a missing folder", source, Path("absent\\a.zip"),
         "압축 파일을 만들 수 없습니다. [3]\n" + Path("absent\\a.zip"), NoArchive},
        {"archive path is a folder", source, Path("folder"), "압축 파일을 만들 수 없습니다. [5]\n" + Path("folder"),
         FolderStays},
        {"archive path is the source", source, source, "압축 파일을 만들 수 없습니다. [32]\n" + source, SourceIntact},
        // Reading the process's memory file from its start fails on Linux (EIO): a source that
        // opens but cannot be read. The archive exists by then and must be gone afterwards.
        {"read error", "Z:\\proc\\self\\mem", archive, "압축할 파일을 읽지 못했습니다. [21]\nZ:\\proc\\self\\mem",
         NoArchive},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(g_zip.pfnMakeZip(c.source.c_str(), c.archive.c_str()), 0);
        EXPECT_EQ(LastError(), c.text);
        switch (c.after) {
            case NoArchive: EXPECT_EQ(Attributes(c.archive), INVALID_FILE_ATTRIBUTES); break;
            case FolderStays: EXPECT_TRUE(Attributes(c.archive) & FILE_ATTRIBUTE_DIRECTORY); break;
            case SourceIntact: EXPECT_EQ(ReadBytes(source), "내용 content"); break;
        }
    }
}

TEST_F(ZipDll, MissingPathsAreRefused) {
    const std::string source = Path("source.txt");
    WriteBytes(source, "x");
    const struct {
        const char* source;
        const char* archive;
    } cases[] = {{nullptr, "a.zip"}, {source.c_str(), nullptr}, {"", "a.zip"}, {source.c_str(), ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(g_zip.pfnMakeZip(c.source, c.archive), 0);
        EXPECT_EQ(LastError(), "압축할 파일과 압축 파일의 경로가 필요합니다.");
    }
}

TEST_F(ZipDll, SourceOf4GiBIsRefusedBeforeAnArchiveIsMade) {
    // A sparse file: its size is all that is looked at.
    const std::string source = Path("huge.bin");
    HANDLE h = CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 0x100000000LL;
    EXPECT_TRUE(SetFilePointerEx(h, size, nullptr, FILE_BEGIN) && SetEndOfFile(h));
    CloseHandle(h);

    const std::string archive = Path("huge.bin.zip");
    EXPECT_EQ(g_zip.pfnMakeZip(source.c_str(), archive.c_str()), 0);
    EXPECT_EQ(LastError(), "4GB 이상인 파일은 압축할 수 없습니다.\n" + source);
    EXPECT_EQ(Attributes(archive), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ZipDll, ErrorTextStopsWithin255BytesOnACharacterBoundary) {
    // Missing sources whose texts run past 255 bytes, one byte apart, so that one of them has a
    // double-byte character across the limit.
    std::set<size_t> lengths;
    for (const char* pad : {"", "x"}) {
        std::string folder = Path(pad);
        while (folder.size() < 230) folder += "가";
        const std::string source = folder + "\\자료.txt";
        const std::string full = "압축할 파일을 열 수 없습니다. [3]\n" + source;
        ASSERT_GT(full.size(), 256u);

        EXPECT_EQ(g_zip.pfnMakeZip(source.c_str(), Path("a.zip").c_str()), 0);
        const std::string text = LastError();
        EXPECT_EQ(text, full.substr(0, text.size()));
        EXPECT_GE(text.size(), 254u);
        // Whole characters only: the text converts without an invalid sequence.
        EXPECT_GT(MultiByteToWideChar(949, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0), 0);
        lengths.insert(text.size());
    }
    EXPECT_EQ(lengths, (std::set<size_t>{254, 255}));
}

TEST_F(ZipDll, SuccessReplacesAnOldFileAndEmptiesTheErrorText) {
    const std::string source = Path("자료.txt");
    const std::string archive = Path("자료.txt.zip");
    WriteBytes(source, "본문 text");
    WriteBytes(archive, std::string(100000, 'o'));
    EXPECT_EQ(g_zip.pfnMakeZip(Path("absent.txt").c_str(), archive.c_str()), 0);
    EXPECT_NE(LastError(), "");

    EXPECT_NE(g_zip.pfnMakeZip(source.c_str(), archive.c_str()), 0);
    EXPECT_EQ(LastError(), "");
    const std::string zip = ReadBytes(archive);
    EXPECT_LT(zip.size(), 1000u);
    EXPECT_EQ(zip.substr(0, 4), "PK\x03\x04");
    EXPECT_NE(zip.find("자료.txt"), std::string::npos);  // the entry's name, as CP949 bytes
}

}  // namespace
