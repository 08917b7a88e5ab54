/*
 * Checks the text Base64 decoder against hand-computed bytes, including its tolerant handling of
 * bad input. Padding, partial groups, line breaks, high-bit characters and unknown characters are
 * each run as a named parameterised case. A second group of tests checks the line decoder's output
 * buffer, its null-input failure, and decoding of long multi-line input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "transfer/Base64.h"

namespace {

// Fails the running test when decoding reports failure, and still returns whatever was decoded.
std::string Decode(const std::string& text) {
    CString out;
    EXPECT_TRUE(TryBase64DecodeText(text.c_str(), out)) << text;
    return out.str();
}

struct Case {
    const char* name;
    std::string text;
    std::string bytes;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Base64Text : public ::testing::TestWithParam<Case> {};

TEST_P(Base64Text, DecodesAsTheArithmeticGives) { EXPECT_EQ(Decode(GetParam().text), GetParam().bytes); }

// Two cases traced. In "\xD1UJD", 0xD1 & 0x7F is 0x51 ('Q'), so the input decodes like "QUJD". In
// "Q!JD", '!' is -1: (16<<2)|(-1>>4) gives 0xFF, ((-1)<<4)|(9>>2) gives 0xF2, and (9<<6)|3 keeps
// 0x43, which is 'C'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Text,
    ::testing::Values(Case{"ThreeBytesPerGroup", "QUJDREVG", "ABCDEF"}, Case{"TwoPadsGiveOneByte", "QUJDRA==", "ABCD"},
                      Case{"OnePadGivesTwoBytes", "QUJDREU=", "ABCDE"}, Case{"ThirdCharPadWinsOverFourth", "QQ=A", "A"},
                      Case{"TrailingPartialGroupIgnored", "QUJDRE", "ABC"},
                      Case{"LinesPaddedEachOnTheirOwn", "QQ==\nQUI=", "AAB"},
                      Case{"FinalNewlineAddsNothing", "QUJD\n", "ABC"}, Case{"ShortLineAddsNothing", "QQ", ""},
                      Case{"EmptyText", "", ""}, Case{"CarriageReturnAfterLastGroupIgnored", "QUJD\r\nQUJD", "ABCABC"},
                      Case{"ZeroByteKept", "AEI=", std::string("\0B", 2)},
                      Case{"HighBitMaskedToSevenBits", "\xD1UJD", "ABC"},
                      // "=" outside the last group, and any unknown character, decode as -1.
                      Case{"PadInsideEarlierGroup", "QQ==QUJD",
                           "A\xFF\xFF"
                           "ABC"},
                      Case{"UnknownCharacter", "Q!JD",
                           "\xFF\xF2"
                           "C"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The buffer comes from the C heap, so std::free releases it. It holds n decoded bytes plus one
// terminating zero.
TEST(Base64Line, OwnsAZeroTerminatedBufferOfTheDecodedLength) {
    char* out = nullptr;
    int n = -1;
    ASSERT_EQ(Base64DecodeLine("QUJDRA==", &out, &n), 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(out, 4), "ABCD");
    EXPECT_EQ(out[4], '\0');
    std::free(out);
}

// A null line fails with -1. The text form returns false and leaves the output empty, not with its
// old content.
TEST(Base64Line, NullLineFails) {
    char* out = nullptr;
    int n = 0;
    EXPECT_EQ(Base64DecodeLine(nullptr, &out, &n), -1);
    CString text("kept");
    EXPECT_FALSE(TryBase64DecodeText(nullptr, text));
    EXPECT_TRUE(text.IsEmpty());
}

// One thousand groups make a 4000-character line that decodes to 3000 bytes. A second line that
// ends with one pad adds two more bytes.
TEST(Base64Line, LongLinesDecodeWhole) {
    std::string text, expected;
    for (int i = 0; i < 1000; ++i) {
        text += "QUJD";
        expected += "ABC";
    }
    EXPECT_EQ(Decode(text), expected);
    EXPECT_EQ(Decode(text + "\n" + text + "QUI="), expected + expected + "AB");
}

}  // namespace
