/*
 * Checks the framework's text handling under the Korean ANSI code page. ANSI message box text must
 * read back as the same wide text. A BoxWatcher answers boxes from its queue in order and records
 * caption, icon and buttons, and it reports when an awaited box never appears. String-table texts
 * must load and format.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/MessageBox.h"
#include "framework/Module.h"
#include "framework/Resources.h"
#include "resources/resource.h"
#include "tests/support/BoxWatcher.h"

// The byte expectations in the other tests hold only under this code page.
TEST(Platform, AnsiCodePageIsKorean) { EXPECT_EQ(GetACP(), 949u); }

TEST(MsgBox, Cp949TextReadsBackAsTheKoreanText) {
    BoxWatcher watcher;
    // "한국어 똠" compiles to CP949 bytes; the second syllable's trail byte is an ASCII 'c'.
    const char* text = "한국어 똠";
    ASSERT_EQ(std::string(text), "\xC7\xD1\xB1\xB9\xBE\xEE \x8C\x63");
    // No caption is passed, so the box takes the application name, as checked below.
    EXPECT_EQ(AfxMessageBox(text, MB_OK | MB_ICONERROR), IDOK);
    ASSERT_TRUE(watcher.WaitForBoxes(1)) << watcher.Describe();
    const WatchedWindow box = watcher.Boxes().at(0);
    EXPECT_EQ(box.text, L"한국어 똠");
    EXPECT_EQ(box.caption, FromAnsi(AfxGetAppName()));
    EXPECT_EQ(box.icon, BoxIcon::Error);
}

TEST(MsgBox, AnswersInQueueOrderAndRecordsIcons) {
    BoxWatcher watcher;
    // Only one answer is queued, so the second box gets the default IDOK.
    watcher.QueueBoxAnswers({IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "질문", "경고", MB_YESNO | MB_ICONWARNING), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "완료", "다운로드 완료", MB_OK | MB_ICONINFORMATION), IDOK);
    const auto boxes = watcher.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << watcher.Describe();
    EXPECT_EQ(boxes[0].caption, L"경고");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(boxes[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(boxes[1].caption, L"다운로드 완료");
    EXPECT_EQ(boxes[1].icon, BoxIcon::Information);
    EXPECT_EQ(boxes[1].buttons, OkButtonOnly());
}

TEST(WatcherFailure, ReportsABoxThatNeverCame) {
    BoxWatcher watcher;
    // No box is ever shown, so the bounded wait fails and Describe reports zero boxes.
    EXPECT_FALSE(watcher.WaitForBoxes(1, 200));
    EXPECT_NE(watcher.Describe().find("0 message box(es)"), std::string::npos);
}

TEST(StringTable, LoadsAndFormatsTheLibraryTexts) {
    CString s;
    AfxFormatString1(s, IDS_PERCENT_CAPTION, "20");
    EXPECT_EQ(FromAnsi(s), L" 20% 완료됨  -  파일 암호화 전송");
    AfxFormatString2(s, IDS_MINUTES_SECONDS, "2", "5");
    EXPECT_EQ(FromAnsi(s), L"2 분 5 초");
    EXPECT_EQ(FromAnsi(LoadResString(IDS_NETWORK_TOO_SLOW)),
              L"네트워크 속도 저하로 인해 파일 전송을 계속할 수 없습니다.\n\n잠시후에 다시 시도하시기 바랍니다.");
    // An id with no string-table entry yields an empty string rather than an error.
    EXPECT_TRUE(LoadResString(9999).IsEmpty());
}
