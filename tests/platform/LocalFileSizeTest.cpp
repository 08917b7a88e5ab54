/*
 * Checks GetLocalFileSize, which returns a long with -1 on failure, and GetLocalFileSize64, which
 * returns a success flag and writes the size through a pointer. The files sit in a scratch folder.
 * The cases are a missing file, an empty file, raw byte counts, folders and overlong names, a file
 * another handle holds open for writing, and sizes at and past 2 GiB. Large files are made by
 * SizedFile, which moves the end of file instead of writing bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/Owners.h"
#include "platform/PlatformUtils.h"
#include "tests/platform/PlatformTestPaths.h"

namespace {

class LocalFileSize : public ::testing::Test {
protected:
    std::string In(const wchar_t* pszName) const { return AnsiPath(m_scratch.Path(pszName)); }

    // A file of the given size without writing its bytes (the file system keeps it sparse).
    std::string SizedFile(const wchar_t* pszName, long long nSize) {
        // The file is opened with no sharing and replaced if it already exists.
        CKernelHandle file(CreateFileW(m_scratch.Path(pszName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
        LARGE_INTEGER end;
        end.QuadPart = nSize;
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros only work in functions
        // returning void, and this one returns the path.
        EXPECT_TRUE(file.IsValid() && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
        return In(pszName);
    }

    CScratchDir m_scratch;
};

struct SizeCase {
    const wchar_t* name;
    long long size;
    // What the 32-bit call must return for that size.
    long expected32;
};

}  // namespace

TEST_F(LocalFileSize, MissingEmptyAndSomeBytes) {
    // The size starts at 12345 so the failing call is seen to leave it unwritten.
    unsigned long long size = 12345;
    EXPECT_EQ(GetLocalFileSize(In(L"missing.txt").c_str()), -1);
    EXPECT_FALSE(GetLocalFileSize64(In(L"missing.txt").c_str(), &size));
    EXPECT_EQ(size, 12345u);

    WriteWholeFile(m_scratch.Path(L"empty.txt"), "");
    EXPECT_EQ(GetLocalFileSize(In(L"empty.txt").c_str()), 0);

    // Every byte counts, line ends and the text-mode end-of-file byte included.
    const std::string bytes = std::string("a\r\nb\nc\x1A") + std::string(1609, 'z');
    WriteWholeFile(m_scratch.Path(L"자료.txt"), bytes);
    EXPECT_EQ(GetLocalFileSize(In(L"자료.txt").c_str()), 1616);
    ASSERT_TRUE(GetLocalFileSize64(In(L"자료.txt").c_str(), &size));
    EXPECT_EQ(size, 1616u);
}

TEST_F(LocalFileSize, AFolderOrAnOverlongPathCannotBeOpened) {
    unsigned long long size = 0;
    EXPECT_EQ(GetLocalFileSize(AnsiPath(m_scratch.Path()).c_str()), -1);
    EXPECT_FALSE(GetLocalFileSize64(AnsiPath(m_scratch.Path()).c_str(), &size));
    // A final name of 300 bytes makes the path too long to open.
    const std::string longPath = AnsiPath(m_scratch.Path()) + "\\" + std::string(300, 'n');
    EXPECT_FALSE(GetLocalFileSize64(longPath.c_str(), &size));
}

TEST_F(LocalFileSize, AFileOpenForWritingElsewhereCanBeMeasured) {
    // FILE_SHARE_READ is what lets the size call open the file while this writer still holds it.
    CKernelHandle writer(CreateFileW(m_scratch.Path(L"busy.log").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.IsValid());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(writer, "12345", 5, &written, nullptr));
    EXPECT_EQ(GetLocalFileSize(In(L"busy.log").c_str()), 5);
}

TEST_F(LocalFileSize, SizesFromTwoGibibytesOnAreOnlyReportedWhole) {
    // 0x7FFFFFFF is the largest positive 32-bit long and comes back as is. 0x80000000 and above
    // can't be represented, so the 32-bit call gives -1 rather than the truncated low bits.
    const SizeCase cases[] = {
        {L"below.bin", 0x7FFFFFFFLL, 0x7FFFFFFFL},
        {L"two.bin", 0x80000000LL, -1},
        // Four GiB and five bytes: the low 32 bits alone would read 5.
        {L"four.bin", 0x100000005LL, -1},
    };
    for (const SizeCase& c : cases) {
        const std::string path = SizedFile(c.name, c.size);
        unsigned long long size = 0;
        ASSERT_TRUE(GetLocalFileSize64(path.c_str(), &size)) << path;
        EXPECT_EQ(size, static_cast<unsigned long long>(c.size)) << path;
        EXPECT_EQ(GetLocalFileSize(path.c_str()), c.expected32) << path;
    }
}
