#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PathMacros.h"

namespace {

// Each macro's base is a short marker, so the splice is visible in the result.
struct Splice {
    std::string result;
    std::vector<PathMacro> asked;
};

Splice Expand(const char* path) {
    Splice s;
    s.result = SpliceFirstPathMacro(path, [&](PathMacro m) -> CString {
                   s.asked.push_back(m);
                   switch (m) {
                       case PathMacro::Windows: return "<W>";
                       case PathMacro::WindowsTemp: return "<T>";
                       case PathMacro::System: return "<S>";
                       case PathMacro::Program: return "<P>";
                   }
                   return "<?>";
               }).str();
    return s;
}

}  // namespace

TEST(PathMacros, FirstMacroInFixedOrderReplacesEverythingUpToItsEnd) {
    struct Case {
        const char* path;
        const char* expected;
    };
    const Case cases[] = {
        {"{WINDOWS}\\rcv", "<W>\\rcv"},
        {"{WINDOWSTEMP}", "<T>"},
        {"{SYSTEM}\\drivers", "<S>\\drivers"},
        {"{PROGRAM}\\app\\", "<P>\\app\\"},
        // What stands before the macro is dropped.
        {"D:\\old\\{WINDOWS}\\rcv", "<W>\\rcv"},
        // The order of the search decides, not the position in the path.
        {"{SYSTEM}\\a\\{WINDOWS}\\b", "<W>\\b"},
        {"{WINDOWSTEMP}\\x\\{WINDOWS}\\y", "<W>\\y"},
        {"{PROGRAM}\\{SYSTEM}", "<S>"},
        // A later macro, or a second copy of the same one, stays as text.
        {"{WINDOWS}\\a\\{SYSTEM}\\b", "<W>\\a\\{SYSTEM}\\b"},
        {"{WINDOWS}{WINDOWS}", "<W>{WINDOWS}"},
        {"{SYSTEM}{PROGRAM}", "<S>{PROGRAM}"},
        {"받은 자료\\{WINDOWS}\\똠", "<W>\\똠"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expand(c.path).result, c.expected) << c.path;
}

TEST(PathMacros, PathsWithoutAnExactMacroComeBackUnchanged) {
    const char* const paths[] = {"C:\\pemu_client\\rcv\\",
                                 "",
                                 "{windows}\\rcv",
                                 "{WINDOWS\\rcv",
                                 "{ WINDOWS}",
                                 "WINDOWS}",
                                 "{TEMP}",
                                 "%ProgramFiles%\\x",
                                 "{WINDOWSTEMP"};
    for (const char* path : paths) {
        const Splice s = Expand(path);
        EXPECT_EQ(s.result, path);
        EXPECT_TRUE(s.asked.empty()) << path;
    }
}

TEST(PathMacros, OnlyTheFoundMacrosBaseIsAsked) {
    EXPECT_EQ(Expand("{PROGRAM}\\{SYSTEM}\\{WINDOWSTEMP}").asked, std::vector<PathMacro>{PathMacro::WindowsTemp});
    EXPECT_EQ(Expand("{PROGRAM}").asked, std::vector<PathMacro>{PathMacro::Program});
}
