#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/DirectoryTree.h"

namespace {

using Names = std::vector<std::string>;

Names Chain(const char* path) {
    std::vector<CString> chain;
    Names out;
    if (!DirectoryChain(path, chain)) out.push_back("<refused>");
    for (const CString& c : chain) out.push_back(c.str());
    return out;
}

// A file system of names: what exists, and which names cannot be made.
struct FakeTree {
    std::set<std::string> existing;
    std::set<std::string> unmakeable;
    Names tested;
    Names made;

    bool Create(const char* path) {
        const DirectoryTest exists = [&](const CString& d) {
            tested.push_back(d.str());
            return existing.count(d.str()) > 0;
        };
        const DirectoryTest create = [&](const CString& d) {
            if (unmakeable.count(d.str())) return false;
            made.push_back(d.str());
            existing.insert(d.str());
            return true;
        };
        return CreateMissingLevels(path, exists, create);
    }
};

}  // namespace

TEST(DirectoryChain, OutermostFirstWithoutTheDrive) {
    EXPECT_EQ(Chain("C:\\a\\b\\"), (Names{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(Chain("C:\\a\\b"), (Names{"C:\\a", "C:\\a\\b"}));
    EXPECT_EQ(Chain("C:\\a"), (Names{"C:\\a"}));
    EXPECT_EQ(Chain("C:\\"), (Names{"C:"}));
    EXPECT_EQ(Chain("C:"), (Names{"<refused>"}));
    EXPECT_EQ(Chain(""), (Names{"<refused>"}));
    // A relative path: its first level is never in the list.
    EXPECT_EQ(Chain("a\\b"), (Names{"a\\b"}));
    EXPECT_EQ(Chain("abc"), (Names{"abc"}));
    // "표" is C7 A5, "\" is never a trail byte: the split stays between characters.
    EXPECT_EQ(Chain("C:\\표\\x"), (Names{"C:\\표", "C:\\표\\x"}));
}

TEST(CreateMissingLevels, MakesOnlyTheMissingLevelsOutermostFirst) {
    FakeTree tree;
    tree.existing = {"C:\\a"};
    EXPECT_TRUE(tree.Create("C:\\a\\b\\c\\"));
    EXPECT_EQ(tree.tested, (Names{"C:\\a", "C:\\a\\b", "C:\\a\\b\\c"}));  // never the drive
    EXPECT_EQ(tree.made, (Names{"C:\\a\\b", "C:\\a\\b\\c"}));

    FakeTree again;
    again.existing = {"C:\\a", "C:\\a\\b"};
    EXPECT_TRUE(again.Create("C:\\a\\b"));
    EXPECT_TRUE(again.made.empty());
}

TEST(CreateMissingLevels, StopsAtTheFirstLevelThatCannotBeMade) {
    struct Case {
        const char* path;
        std::set<std::string> unmakeable;
        Names made;
        Names tested;
    };
    const Case cases[] = {
        // A middle level fails: the one before it stays, nothing after it is tried.
        {"C:\\a\\b\\c\\d", {"C:\\a\\b"}, {"C:\\a"}, {"C:\\a", "C:\\a\\b"}},
        // The last level fails.
        {"C:\\a\\b", {"C:\\a\\b"}, {"C:\\a"}, {"C:\\a", "C:\\a\\b"}},
        // A relative path whose first level is missing: only the last level is tried.
        {"rel\\leaf", {"rel\\leaf"}, {}, {"rel\\leaf"}},
    };
    for (const Case& c : cases) {
        FakeTree tree;
        tree.unmakeable = c.unmakeable;
        EXPECT_FALSE(tree.Create(c.path)) << c.path;
        EXPECT_EQ(tree.made, c.made) << c.path;
        EXPECT_EQ(tree.tested, c.tested) << c.path;
    }
}

TEST(CreateMissingLevels, ShortPathsAreRefusedUntouched) {
    for (const char* path : {"", "C", "C:", "\\\\"}) {
        FakeTree tree;
        EXPECT_FALSE(tree.Create(path)) << path;
        EXPECT_TRUE(tree.tested.empty() && tree.made.empty()) << path;
    }
    FakeTree root;
    root.existing = {"C:"};
    EXPECT_TRUE(root.Create("C:\\"));
    EXPECT_EQ(root.tested, (Names{"C:"}));
    EXPECT_TRUE(root.made.empty());
}
