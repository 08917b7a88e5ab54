/*
 * Runs CreateDirectoryTree against the real file system inside a fresh scratch folder, with In()
 * turning names below it into ANSI paths. The tests cover making every missing level of a deep
 * non-ASCII path and repeating it, drive roots and too-short paths, a file standing in for a
 * level, levels that stay after a later failure, relative paths, and a path too long for the path
 * buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/PlatformUtils.h"
#include "tests/platform/PlatformTestPaths.h"

namespace {

class DirectoryCreation : public ::testing::Test {
protected:
    // In("") yields the scratch path with a trailing backslash, which the overlong-path test
    // builds on.
    std::string In(const std::string& strRelative) const { return AnsiPath(m_scratch.Path()) + "\\" + strRelative; }

    CScratchDir m_scratch;
};

}  // namespace

TEST_F(DirectoryCreation, MakesEveryMissingLevelAndAcceptsAnExistingFolder) {
    const std::string deep = In("새 폴더\\b\\똠\\");
    EXPECT_NE(CreateDirectoryTree(deep.c_str()), FALSE);
    EXPECT_TRUE(IsFolder(In("새 폴더")));
    EXPECT_TRUE(IsFolder(In("새 폴더\\b\\똠")));

    EXPECT_NE(CreateDirectoryTree(deep.c_str()), FALSE);              // already there
    EXPECT_NE(CreateDirectoryTree(In("새 폴더\\b").c_str()), FALSE);  // without trailing backslash
    EXPECT_NE(CreateDirectoryTree(In("새 폴더\\b\\c").c_str()), FALSE);
    EXPECT_TRUE(IsFolder(In("새 폴더\\b\\c")));
}

TEST_F(DirectoryCreation, DriveRootsAndShortPaths) {
    EXPECT_NE(CreateDirectoryTree("C:\\"), FALSE);
    // "C:\\" passes because the drive exists, but "C:", "C" and "" are refused.
    EXPECT_EQ(CreateDirectoryTree("C:"), FALSE);
    EXPECT_EQ(CreateDirectoryTree("C"), FALSE);
    EXPECT_EQ(CreateDirectoryTree(""), FALSE);
}

TEST_F(DirectoryCreation, AFileInPlaceOfALevelFailsTheNextLevel) {
    WriteWholeFile(m_scratch.Path(L"blocker"), "x");
    // "blocker" is a file, so "inner" can't be made under it and the call fails.
    EXPECT_EQ(CreateDirectoryTree(In("blocker\\inner\\leaf").c_str()), FALSE);
    EXPECT_EQ(AttributesOf(In("blocker\\inner")), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(IsFolder(In("blocker")));

    // The file itself as the whole path counts as existing.
    EXPECT_NE(CreateDirectoryTree(In("blocker").c_str()), FALSE);
}

TEST_F(DirectoryCreation, LevelsMadeBeforeAFailureStay) {
    // "*" cannot be in a folder name, so that level fails after "made" was created.
    EXPECT_EQ(CreateDirectoryTree(In("made\\bad*name\\leaf").c_str()), FALSE);
    EXPECT_TRUE(IsFolder(In("made")));
    EXPECT_EQ(AttributesOf(In("made\\bad*name")), INVALID_FILE_ATTRIBUTES);
}

// Only the final level of a relative path is made, so "first\\second" fails until "first" exists.
TEST_F(DirectoryCreation, RelativePathWithOneBackslashMakesOnlyTheLastLevel) {
    // Restores the current directory after the test changes it.
    CCurrentDirectoryScope cwd;
    ASSERT_TRUE(SetCurrentDirectoryA(AnsiPath(m_scratch.Path()).c_str()));

    EXPECT_EQ(CreateDirectoryTree("first\\second"), FALSE);
    EXPECT_EQ(AttributesOf(In("first")), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(CreateDirectoryA(In("first").c_str(), nullptr));
    EXPECT_NE(CreateDirectoryTree("first\\second"), FALSE);
    EXPECT_TRUE(IsFolder(In("first\\second")));
}

TEST_F(DirectoryCreation, APathBeyondThePathBufferIsRefusedWhole) {
    std::string longPath = In("");
    while (longPath.size() < size_t(kPathBufferBytes)) longPath += "level\\";
    EXPECT_EQ(CreateDirectoryTree(longPath.c_str()), FALSE);
    // Nothing is made, not even the first level, so the length is checked before any folder is
    // created.
    EXPECT_EQ(AttributesOf(In("level")), INVALID_FILE_ATTRIBUTES);
}
