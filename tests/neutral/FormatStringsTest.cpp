/*
 * Checks FormatStrings: %N takes the N-th argument counting from 1, in any order and as often as
 * needed. A percent sign not followed by a number stays as written. An argument number beyond the
 * list gives "?", a null argument gives nothing, and a null format gives an empty string.
 */
#include <gtest/gtest.h>

#include "framework/FormatStrings.h"

TEST(FormatStrings, ReplacesNumberedArgumentsAndKeepsOtherPercents) {
    const char* pct[] = {"20"};
    // The first %1 is replaced, and the percent sign after it stays.
    EXPECT_EQ(FormatStrings(" %1% 완료됨  -  파일 암호화 전송", pct, 1), " 20% 완료됨  -  파일 암호화 전송");
    const char* two[] = {"2", "5"};
    EXPECT_EQ(FormatStrings("%1 분 %2 초", two, 2), "2 분 5 초");
    EXPECT_EQ(FormatStrings("%2-%1-%1", two, 2), "5-2-2");
}

TEST(FormatStrings, MissingArgumentsBecomeQuestionMarks) {
    const char* one[] = {"x"};
    EXPECT_EQ(FormatStrings("%1 of %2", one, 1), "x of ?");
    const char* null[] = {nullptr};
    EXPECT_EQ(FormatStrings("[%1]", null, 1), "[]");
    EXPECT_EQ(FormatStrings(nullptr, one, 1), "");
    EXPECT_EQ(FormatStrings("100%", one, 1), "100%");
}
