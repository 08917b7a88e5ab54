/*
 * Checks the fixed folders of the test prefix, environment expansion up to the path buffer's size,
 * and path macros resolved against the real folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/PlatformUtils.h"

// The build's prefix has its Windows folder at C:\windows.
TEST(WindowsFolders, PrefixFoldersAndTheWorkFolder) {
    EXPECT_STREQ(GetWindowsDir(), "C:\\windows");
    EXPECT_STREQ(GetSystemDir(), "C:\\windows\\system32");
    // Both temp folders end in a backslash, unlike the Windows and system folders.
    EXPECT_STREQ(GetTempRootDir(), "C:\\windows\\Temp\\");
    EXPECT_STREQ(GetWorkTempDir(), "C:\\windows\\Temp\\tavel_temp\\");
}

TEST(WindowsFolders, EnvironmentExpansionUpToThePathBuffer) {
    const char* programFiles = std::getenv("ProgramFiles");
    ASSERT_TRUE(programFiles && *programFiles);
    EXPECT_STREQ(ExpandEnvString("%ProgramFiles%\\app"), (std::string(programFiles) + "\\app").c_str());
    // An undefined variable stays as literal text.
    EXPECT_STREQ(ExpandEnvString("%VX_NEVER_DEFINED%\\x"), "%VX_NEVER_DEFINED%\\x");
    EXPECT_STREQ(ExpandEnvString(""), "");

    // 259 bytes and the terminator fill the buffer exactly; one byte more does not fit.
    ASSERT_TRUE(SetEnvironmentVariableA("VX_LONG_VALUE", std::string(255, 'a').c_str()));
    // 255 bytes plus "\\bcd" make 259, which with the terminator fills the buffer. The next line's
    // extra byte makes the result empty.
    EXPECT_STREQ(ExpandEnvString("%VX_LONG_VALUE%\\bcd"), (std::string(255, 'a') + "\\bcd").c_str());
    EXPECT_STREQ(ExpandEnvString("%VX_LONG_VALUE%\\bcde"), "");
}

TEST(WindowsFolders, PathMacrosExpandToTheFoldersOfThePrefix) {
    const std::string programFiles = std::getenv("ProgramFiles");
    struct Case {
        const char* path;
        std::string expected;
    };
    // "{SYSTEM}\\{WINDOWS}" gives "C:\\windows" because {WINDOWS} is searched for first and
    // everything before it is dropped. "{WINDOWSTEMP}" expands without the trailing backslash that
    // GetTempRootDir keeps.
    const Case cases[] = {
        {"{WINDOWS}\\rcv", "C:\\windows\\rcv"},      {"D:\\host\\{WINDOWS}\\rcv\\", "C:\\windows\\rcv\\"},
        {"{WINDOWSTEMP}", "C:\\windows\\Temp"},      {"{WINDOWSTEMP}\\받은 파일", "C:\\windows\\Temp\\받은 파일"},
        {"{SYSTEM}\\x", "C:\\windows\\system32\\x"}, {"{PROGRAM}", programFiles},
        {"{SYSTEM}\\{WINDOWS}", "C:\\windows"},      {"C:\\pemu_client\\rcv\\", "C:\\pemu_client\\rcv\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPathMacros(c.path).str(), c.expected) << c.path;
}
