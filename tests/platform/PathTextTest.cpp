#include <gtest/gtest.h>

#include <string>

#include "platform/PathText.h"

namespace {
struct TextCase {
    const char* path;
    const char* expected;
};
}  // namespace

TEST(PathText, StripTrailingBackslashDropsOneBackslashOnly) {
    const TextCase cases[] = {
        {"C:\\a\\", "C:\\a"},   {"C:\\a\\\\", "C:\\a\\"}, {"C:\\a", "C:\\a"}, {"C:\\", "C:"}, {"\\", ""}, {"", ""},
        {"C:\\표\\", "C:\\표"}, {"C:\\a/", "C:\\a/"},  // only the backslash separates
    };
    for (const TextCase& c : cases) {
        const CString path(c.path);
        EXPECT_EQ(StripTrailingBackslash(path).str(), c.expected) << c.path;
        EXPECT_EQ(path.str(), c.path);  // the argument stays as it was
    }
}

TEST(PathText, FileNameIsWhatFollowsTheLastBackslash) {
    const TextCase cases[] = {
        {"C:\\work\\report.txt", "report.txt"},
        {"report.txt", "report.txt"},
        {"C:\\work\\", ""},
        {"", ""},
        {"\\x", "x"},
        {"C:\\a.b\\c", "c"},
        // "똠" ends in the byte 'c' (8C 63); the split is still at the backslash only.
        {"C:\\자료\\똠.xls", "똠.xls"},
        {"C:/a/b.txt", "C:/a/b.txt"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(GetFileNameFromPath(c.path).str(), c.expected) << c.path;
}

TEST(PathText, APathFitsTheBufferWithItsTerminator) {
    EXPECT_TRUE(FitsPathBuffer(CString('a', kPathBufferBytes - 1)));
    EXPECT_FALSE(FitsPathBuffer(CString('a', kPathBufferBytes)));
    EXPECT_TRUE(FitsPathBuffer(""));
}
