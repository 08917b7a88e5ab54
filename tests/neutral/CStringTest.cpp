/*
 * Checks the CString class: upper-casing that skips the trail bytes of CP949 double-byte
 * characters, slicing with out-of-range counts clamped, searching and comparison, formatting,
 * embedded zero bytes, and writing through GetBuffer followed by ReleaseBuffer.
 */
#include <gtest/gtest.h>

#include "framework/CString.h"

TEST(CString, UpperCasesAsciiButNotTheTrailBytesOfHangul) {
    // "똠" is 8C 63 in CP949: its trail byte is 'c' and must survive upper-casing.
    CString s("abc \x8C\x63z \xC7\xD1\x61");
    // Only ASCII letters change. A byte that follows a lead byte is left alone even when it is a
    // lowercase letter.
    s.MakeUpper();
    EXPECT_EQ(s.str(), "ABC \x8C\x63Z \xC7\xD1\x41");
    CString lone("x\x81");  // a lead byte at the very end stays as it is
    lone.MakeUpper();
    EXPECT_EQ(lone.str(), "X\x81");
}

TEST(CString, SlicesClampToTheString) {
    const CString s("report.xls");
    EXPECT_EQ(s.Right(3), "xls");
    EXPECT_EQ(s.Left(6), "report");
    EXPECT_EQ(s.Mid(7), "xls");
    EXPECT_EQ(s.Mid(2, 3), "por");
    EXPECT_EQ(s.Right(50), "report.xls");
    EXPECT_EQ(s.Left(-1), "");
    EXPECT_EQ(s.Mid(50), "");
    // A negative start is treated as 0, so Mid(-3, 2) takes the first two characters.
    EXPECT_EQ(s.Mid(-3, 2), "re");
}

TEST(CString, FindsAndCompares) {
    const CString s("C:\\a\\b.txt");
    EXPECT_EQ(s.ReverseFind('\\'), 4);
    EXPECT_EQ(s.Find('\\'), 2);
    EXPECT_EQ(s.Find("b.t"), 5);
    EXPECT_EQ(s.Find('z'), -1);
    // A start position past the end finds nothing rather than failing.
    EXPECT_EQ(s.Find('a', 99), -1);
    EXPECT_EQ(CString("BASE64").Compare("BASE64"), 0);
    EXPECT_NE(CString("base64").Compare("BASE64"), 0);
    EXPECT_EQ(CString("base64").CompareNoCase("BASE64"), 0);
}

TEST(CString, FormatsAndKeepsZeroBytes) {
    CString s;
    s.Format("[%d] %s %.2f", -5, "x", 2.5);
    EXPECT_EQ(s, "[-5] x 2.50");
    // The length constructor keeps the embedded zero, and appending goes after all three bytes.
    CString z("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    z += "c";
    EXPECT_EQ(z.str(), std::string("a\0bc", 4));
}

TEST(CString, BufferRoundTrip) {
    CString s;
    char* p = s.GetBuffer(16);
    p[0] = 'h';
    p[1] = 'i';
    p[2] = '\0';
    // ReleaseBuffer takes the length from the first zero byte, so the 16-byte buffer ends up
    // holding two characters.
    s.ReleaseBuffer();
    EXPECT_EQ(s, "hi");
    EXPECT_EQ(s.GetLength(), 2);
}
