#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "platform/PlatformUtils.h"
#include "tests/support/BoxWatcher.h"

// Which Windows this program is run as: Wine's reported version, set per program by
// WINDOWS_VERSION, and for "win10-manifest" a manifest that declares Windows 10 support, so that
// Wine reports 10.0 instead of 6.2.
extern const char kVersionCase[];

namespace {

struct VersionCase {
    const char* name;
    BOOL win2000OrLater;
    BOOL windowsNT6;
};

const VersionCase kVersionCases[] = {
    {"win98", FALSE, FALSE},          // 4.10, not NT
    {"winme", TRUE, FALSE},           // 4.90, not NT
    {"nt40", FALSE, FALSE},           // NT 4.0
    {"win2k", TRUE, FALSE},           // NT 5.0
    {"winxp", TRUE, FALSE},           // NT 5.1
    {"vista", TRUE, TRUE},            // NT 6.0
    {"win7", TRUE, TRUE},             // NT 6.1
    {"win10", TRUE, TRUE},            // NT 6.2 to a program that does not declare Windows 10 support
    {"win10-manifest", TRUE, FALSE},  // NT 10.0
};

std::string Reported() {
    OSVERSIONINFOA v = {};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExA(&v)) return "unknown";
    return std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) + " platform " +
           std::to_string(v.dwPlatformId);
}

// The expectations of this program's case; an unknown case fails the test.
std::vector<VersionCase> CaseOfThisProgram() {
    for (const VersionCase& c : kVersionCases) {
        if (std::strcmp(c.name, kVersionCase) == 0) return {c};
    }
    return {VersionCase{kVersionCase, -1, -1}};
}

// Printed as its name, which the discovered test's name ends with (".../win7").
void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class WindowsVersion : public ::testing::TestWithParam<VersionCase> {};

}  // namespace

TEST_P(WindowsVersion, AnswersForTheReportedVersion) {
    const VersionCase& c = GetParam();
    ASSERT_NE(c.win2000OrLater, -1) << "no expectations for " << c.name;

    BoxWatcher boxes;
    EXPECT_EQ(IsWin2000OrLater(), c.win2000OrLater) << c.name << ", reported " << Reported();
    EXPECT_EQ(IsWindowsNT6(), c.windowsNT6) << c.name << ", reported " << Reported();
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Describe();
}

INSTANTIATE_TEST_SUITE_P(Reported, WindowsVersion, ::testing::ValuesIn(CaseOfThisProgram()));
