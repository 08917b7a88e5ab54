/*
 * Checks that the upload dialog template, created from the executable's resources with a dialog
 * procedure that handles nothing, has the expected caption, styles, font and client size, and that
 * its child windows match kControls one for one. Each expected position is given in dialog units
 * and converted with MapDialogRect on the live dialog, so the comparisons are in pixels for
 * whatever base units the dialog font yields. Actual positions are read from each child's screen
 * rectangle mapped into the dialog's client area. The children are walked with GW_CHILD and then
 * GW_HWNDNEXT, and the test relies on that order matching template order.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "resources/resource.h"

namespace {

// Reads at most 255 characters, so an expected text must be shorter than that to compare whole.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// Like TextOf, a class name is cut at 255 characters.
std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// Where a control sits in its dialog's client area: x, y, width, height in pixels.
std::string Placement(HWND dialog, HWND control) {
    RECT r = {};
    GetWindowRect(control, &r);
    // Treats the rectangle as two POINTs, so both corners are converted from screen to dialog
    // client coordinates in one call.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top);
}

// x, y, width, height in dialog units as the dialog manager converts them: each on its own.
std::string Pixels(HWND dialog, RECT units) {
    // Matching the dialog manager's separate conversion of x and width keeps the expected width
    // equal to the created control's width, even where converting the right edge would round a
    // pixel differently.
    MapDialogRect(dialog, &units);
    return std::to_string(units.left) + "," + std::to_string(units.top) + "," + std::to_string(units.right) + "," +
           std::to_string(units.bottom);
}

// A zero typeMask with a zero type passes the style check for any style, which is how the common
// controls skip it.
struct Control {
    const wchar_t* className;
    int id;
    RECT units;  // x, y, width, height
    const wchar_t* text;
    LONG typeMask;
    LONG type;
    bool visible;
};

// GetDlgCtrlID is cut to its LOWORD before comparing, so a template id of -1 reads back as this
// value.
constexpr int kNoId = 0xFFFF;

// The upload dialog's controls in template order.
const Control kControls[] = {
    {L"Button", kNoId, {7, 8, 228, 81}, L"파일 업로드", BS_TYPEMASK, BS_GROUPBOX, true},
    {L"Static", 3001, {15, 26, 211, 8}, L"", SS_TYPEMASK, SS_LEFT, true},
    {L"msctls_progress32", 201, {12, 41, 216, 9}, L"", 0, 0, true},
    {L"Static", kNoId, {14, 55, 35, 8}, L"남은시간 : ", SS_TYPEMASK, SS_LEFT, true},
    {L"Static", 203, {51, 55, 172, 8}, L"", SS_TYPEMASK, SS_LEFT, true},
    {L"Static", kNoId, {14, 68, 35, 8}, L"전송률 : ", SS_TYPEMASK, SS_LEFT, true},
    {L"Static", 204, {51, 68, 172, 8}, L"", SS_TYPEMASK, SS_LEFT, true},
    {L"Button", kNoId, {7, 96, 228, 50}, L"전체 진행상황", BS_TYPEMASK, BS_GROUPBOX, true},
    {L"Static", 3000, {15, 111, 211, 8}, L"", SS_TYPEMASK, SS_LEFT, true},
    {L"msctls_progress32", 202, {12, 126, 216, 9}, L"", 0, 0, true},
    {L"Button", IDCANCEL, {189, 152, 46, 16}, L"취소", BS_TYPEMASK, BS_DEFPUSHBUTTON, true},
    {L"SysAnimate32", 206, {200, 4, 24, 6}, L"", 0, 0, false},
};

// Returning FALSE for every message leaves all handling to the dialog manager, so nothing changes
// the controls that the template created.
INT_PTR CALLBACK NoHandling(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

TEST(UploadDialogTemplate, CaptionStyleSizeAndEveryControl) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    // The progress and animation classes must be registered first; otherwise those controls cannot
    // be created and CreateDialogParamA returns null.
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    const HWND dialog =
        CreateDialogParamA(GetModuleHandleW(nullptr), MAKEINTRESOURCEA(IDD_UPLOAD), nullptr, NoHandling, 0);
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(TextOf(dialog), L"파일 암호화 업로드");
    const LONG style = GetWindowLongW(dialog, GWL_STYLE);
    const LONG expected = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    // Masked, so extra style bits are allowed as long as every expected bit is set.
    EXPECT_EQ(style & expected, expected);
    EXPECT_EQ(style & WS_SYSMENU, 0) << "no system menu, so no close box";
    LOGFONTW font = {};
    // The font comes from WM_GETFONT, and the dialog units were converted with its base units.
    GetObjectW(HFONT(SendMessageW(dialog, WM_GETFONT, 0, 0)), sizeof(font), &font);
    EXPECT_STREQ(font.lfFaceName, L"MS Sans Serif") << "the font the dialog units are measured in";
    RECT client = {};
    GetClientRect(dialog, &client);
    // The template's 242 x 176 dialog units must convert to exactly the client area's pixel size.
    EXPECT_EQ("0,0," + std::to_string(client.right) + "," + std::to_string(client.bottom),
              Pixels(dialog, {0, 0, 242, 176}));

    HWND child = GetWindow(dialog, GW_CHILD);
    for (const Control& want : kControls) {
        // Every failure inside the loop names the control id and its expected pixel placement.
        SCOPED_TRACE(testing::Message() << "control " << want.id << " at " << Pixels(dialog, want.units));
        ASSERT_NE(child, nullptr) << "missing";
        EXPECT_EQ(_wcsicmp(ClassOf(child).c_str(), want.className), 0) << ClassOf(child).c_str();
        EXPECT_EQ(LOWORD(GetDlgCtrlID(child)), want.id);
        EXPECT_EQ(TextOf(child), want.text);
        EXPECT_EQ(Placement(dialog, child), Pixels(dialog, want.units));
        const LONG controlStyle = GetWindowLongW(child, GWL_STYLE);
        // Only the bits under typeMask are compared, e.g. BS_GROUPBOX against BS_TYPEMASK.
        EXPECT_EQ(controlStyle & want.typeMask, want.type);
        EXPECT_EQ((controlStyle & WS_VISIBLE) != 0, want.visible);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    // Once the last expected control has been checked, no further sibling may remain.
    EXPECT_EQ(child, nullptr) << "more controls than the template has";
    DestroyWindow(dialog);
}
