/*
 * Checks three conversion helpers against tables of cases. They decide which texts become numeric
 * cells, pick the shortest RK form that reads back exactly, and clip error text to a byte limit
 * without splitting a CP949 character.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "standins/excelconv/CellNumber.h"
#include "standins/excelconv/ErrorText.h"
#include "standins/excelconv/RkNumber.h"

TEST(CellNumber, PlainDecimalsAreNumbersAndCodesStayText) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    // A number has no leading zero except a lone "0", and digits on both sides of any point. It
    // has at most 15 significant digits and a finite value. Anything else stays text.
    const Case cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"42", true, 42},
        {"-12.5", true, -12.5},
        {"0.5", true, 0.5},
        {"0.000123456789012345", true, 0.000123456789012345},  // leading zeros are not significant
        {"1e3", true, 1000},
        {"2.5E-4", true, 2.5e-4},
        {"1E+2", true, 100},
        {"123456789012345", true, 123456789012345.0},  // 15 digits: exact in a double
        {"", false, 0},
        {"-", false, 0},
        {"007", false, 0},
        {"00", false, 0},
        {"-01", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        {"+5", false, 0},
        {"1,000", false, 0},
        {" 12", false, 0},
        {"12 ", false, 0},
        {"010-1234-5678", false, 0},
        {"01012345678", false, 0},
        {"1234567890123456", false, 0},  // 16 digits would be rounded
        {"1.234567890123456", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"1e400", false, 0},  // not finite
        {"0x1F", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"12.5%", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"1e3.5", false, 0},
        {"１２", false, 0},  // full-width digits (CP949 double-byte)
    };
    for (const Case& c : cases) {
        // The value starts at -1, so a parse that reports success without writing its output shows
        // up as a mismatch.
        double value = -1;
        EXPECT_EQ(ParseCellNumber(c.text, &value), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
            // -0 == 0 is true for doubles, so only signbit can show that "-0" was stored as plain
            // 0.
            if (c.value == 0) {
                EXPECT_FALSE(std::signbit(value)) << c.text << " is stored as 0, not -0";
            }
        }
    }
}

TEST(RkNumber, UsesTheFirstFormThatReadsBackExactly) {
    enum Form { kInt, kIntDiv100, kFloat, kFloatDiv100, kNone };
    struct Case {
        double value;
        Form form;
    };
    const Case cases[] = {
        {0, kInt},
        {-536870912, kInt},  // the 30-bit integer range
        {536870911, kInt},
        {1.5, kIntDiv100},
        {-12.34, kIntDiv100},
        {0.1, kIntDiv100},
        {536870912, kFloat},  // 2^29: out of the integer range, but a short double
        {0.0009765625, kFloat},
        {0.015, kFloatDiv100},  // 1.5 / 100
        {3.14159, kNone},
        {1e10 + 0.5, kNone},
        {123456789012345.0, kNone},
    };
    for (const Case& c : cases) {
        uint32_t rk = 0;
        const bool encoded = EncodeRk(c.value, &rk);
        // A fatal assert ends the loop at the first wrong encode/no-encode decision.
        ASSERT_EQ(encoded, c.form != kNone) << c.value;
        if (!encoded) continue;
        EXPECT_EQ(DecodeRk(rk), c.value) << c.value;
        // Bit 1 marks the integer forms and bit 0 the divide-by-100 forms. For example, 1.5 is
        // stored as the integer 150 with both bits set.
        const Form form = (rk & 2) ? ((rk & 1) ? kIntDiv100 : kInt) : ((rk & 1) ? kFloatDiv100 : kFloat);
        EXPECT_EQ(form, c.form) << c.value;
    }
}

TEST(ErrorText, ClipsAtCharacterBoundaries) {
    // "가" is B0 A1 in CP949.
    EXPECT_EQ(ClipCp949("abc", 255), "abc");
    EXPECT_EQ(ClipCp949("a가", 3), "a가");
    // "a가" is three bytes, so a limit of 2 would split the character after "a".
    EXPECT_EQ(ClipCp949("a가", 2), "a");  // never half a character
    EXPECT_EQ(ClipCp949("ab가", 3), "ab");
    EXPECT_EQ(ClipCp949(std::string(300, 'x'), 255), std::string(255, 'x'));
    // After "x", the lead bytes pair up as two-byte characters: 127 pairs fill the remaining 254
    // bytes, 255 in all.
    EXPECT_EQ(ClipCp949("x" + std::string(300, '\xB0'), 255).size(), 255u);  // lead bytes pair up
    EXPECT_EQ(ClipCp949("\xB0", 255), "\xB0");                               // a lone lead byte at the end is kept
}
