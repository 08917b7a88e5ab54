/*
 * Checks that DirectoryChain turns a path into each of its directories from the outermost inward,
 * without the drive alone as an entry. A trailing backslash makes no difference, and a path with
 * only a drive letter is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "transfer/DirectoryChain.h"

namespace {
// A refusal is recorded as a "<refused>" marker ahead of whatever the chain holds, so refusal and
// an empty chain can be told apart.
std::vector<std::string> Chain(const char* path) {
    std::vector<CString> chain;
    std::vector<std::string> out;
    if (!DirectoryChain(path, chain)) out.push_back("<refused>");
    for (const CString& c : chain) out.push_back(c.str());
    return out;
}
}  // namespace

TEST(DirectoryChain, OutermostFirstWithoutTheDrive) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Chain("C:\\a\\b\\"), (V{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(Chain("C:\\a\\b"), (V{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(Chain("C:\\a"), (V{"C:\\a"}));
    // The root keeps only the drive, without its backslash.
    EXPECT_EQ(Chain("C:\\"), (V{"C:"}));
    EXPECT_EQ(Chain("C:"), (V{"<refused>"}));
    // "표" is C7 A5, "\" is never a trail byte: the split stays between characters.
    EXPECT_EQ(Chain("C:\\표\\x"), (V{"C:\\표", "C:\\표\\x"}));
}
