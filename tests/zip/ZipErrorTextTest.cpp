// Clipping of the error text to the callers' buffer: never half a CP949 character.
#include "standins/zip/ZipErrorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ZipErrorText, ClipKeepsWholeCharactersOnly) {
    const struct {
        std::string text;
        size_t max;
        std::string expected;
    } cases[] = {
        {"abc", 255, "abc"},
        {"a가", 3, "a가"},
        {"a가", 2, "a"},
        {"ab가나", 4, "ab가"},
        {"ab가나", 5, "ab가"},
        {std::string(300, 'x'), 255, std::string(255, 'x')},
        {std::string(253, 'x') + "가나", 255, std::string(253, 'x') + "가"},
        {std::string(254, 'x') + "가", 255, std::string(254, 'x')},
        {"x\x81", 255, "x\x81"},  // a lone lead byte at the very end is one byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipCp949(c.text, c.max), c.expected) << c.text.size() << " bytes into " << c.max;
}

}  // namespace
