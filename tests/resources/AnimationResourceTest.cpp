#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "resources/resource.h"

namespace {

struct Clip {
    int id;
    DWORD frames;
    LONG width;
    LONG height;
};

// The transfer dialogs' animations: ids, frame counts and sizes are fixed; the pictures are ours.
const Clip kClips[] = {
    {3018, 50, 65, 64},   // waiting
    {3010, 31, 272, 60},  // transfer
};

struct Bytes {
    const BYTE* p = nullptr;
    DWORD n = 0;
};

DWORD U32(Bytes b, DWORD offset) {
    DWORD v = 0;
    if (offset + 4 <= b.n) memcpy(&v, b.p + offset, 4);
    return v;
}

std::string FourCC(Bytes b, DWORD offset) { return offset + 4 <= b.n ? std::string(PCSTR(b.p + offset), 4) : ""; }

struct Chunk {
    std::string id;    // "LIST" and "RIFF" chunks are named by their list type instead
    DWORD offset = 0;  // of the chunk header within the bytes walked
    Bytes data;        // a list's data starts after its list type
};

// The chunks of a RIFF body, in order; a chunk that runs past the end stops the walk.
std::vector<Chunk> Chunks(Bytes body) {
    std::vector<Chunk> chunks;
    for (DWORD at = 0; at + 8 <= body.n;) {
        Chunk c;
        c.id = FourCC(body, at);
        c.offset = at;
        const DWORD size = U32(body, at + 4);
        if (size > body.n - at - 8) break;
        c.data = {body.p + at + 8, size};
        if ((c.id == "LIST" || c.id == "RIFF") && size >= 4) {
            c.id = FourCC(c.data, 0);
            c.data = {c.data.p + 4, size - 4};
        }
        chunks.push_back(c);
        at += 8 + size + (size & 1);
    }
    return chunks;
}

const Chunk* Find(const std::vector<Chunk>& chunks, const char* id) {
    for (const Chunk& c : chunks)
        if (c.id == id) return &c;
    return nullptr;
}

Bytes ResourceBytes(int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "AVI");
    if (!found) return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, found))), SizeofResource(module, found)};
}

// A top-level window hosting the control; it records the control's notifications.
class CHostWindow {
public:
    CHostWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VxAnimationHost";
        RegisterClassW(&wc);  // fails harmlessly when a previous test registered it
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                                 wc.hInstance, this);
    }
    ~CHostWindow() { DestroyWindow(m_hwnd); }
    CHostWindow(const CHostWindow&) = delete;
    CHostWindow& operator=(const CHostWindow&) = delete;

    HWND Get() const { return m_hwnd; }

    // Dispatches messages until the control has sent the notification (false after timeoutMs).
    bool WaitForNotification(WORD code, DWORD timeoutMs = 15000) {
        const DWORD start = GetTickCount();
        while (!m_notifications.count(code)) {
            const DWORD elapsed = GetTickCount() - start;
            if (elapsed >= timeoutMs) return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        }
        return true;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<CHostWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (message == WM_COMMAND && self) self->m_notifications.insert(HIWORD(wParam));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    HWND m_hwnd = nullptr;
    std::set<WORD> m_notifications;
};

// What the control paints for its current frame, as 0x00RRGGBB pixels of a width x height
// picture that starts out in a colour no clip uses.
constexpr DWORD kUnpainted = 0x00010203;

std::vector<DWORD> PaintedFrame(HWND control, LONG width, LONG height) {
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    std::unique_ptr<std::remove_pointer_t<HDC>, decltype(&DeleteDC)> dc(CreateCompatibleDC(nullptr), DeleteDC);
    std::unique_ptr<std::remove_pointer_t<HBITMAP>, decltype(&DeleteObject)> bitmap(
        CreateDIBSection(dc.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0), DeleteObject);
    if (!bitmap) return {};
    const HGDIOBJ previous = SelectObject(dc.get(), bitmap.get());
    std::vector<DWORD> pixels(size_t(width) * size_t(height), kUnpainted);
    memcpy(bits, pixels.data(), pixels.size() * 4);
    SendMessageW(control, WM_PRINTCLIENT, WPARAM(dc.get()), PRF_CLIENT);
    GdiFlush();
    memcpy(pixels.data(), bits, pixels.size() * 4);
    SelectObject(dc.get(), previous);
    for (DWORD& pixel : pixels) pixel &= 0x00FFFFFF;
    return pixels;
}

}  // namespace

TEST(Animation, ResourceIsRunLengthEncodedVideoOfTheGivenFramesAndSize) {
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.id);
        const Bytes avi = ResourceBytes(clip.id);
        ASSERT_NE(avi.p, nullptr);
        const std::vector<Chunk> file = Chunks(avi);
        ASSERT_EQ(file.size(), 1u);
        ASSERT_EQ(file[0].id, "AVI ");
        EXPECT_EQ(file[0].data.n + 12, avi.n);

        const std::vector<Chunk> top = Chunks(file[0].data);
        const Chunk* hdrl = Find(top, "hdrl");
        const Chunk* movi = Find(top, "movi");
        const Chunk* idx1 = Find(top, "idx1");
        ASSERT_TRUE(hdrl && movi && idx1);

        const std::vector<Chunk> header = Chunks(hdrl->data);
        const Chunk* avih = Find(header, "avih");
        const Chunk* strl = Find(header, "strl");
        ASSERT_TRUE(avih && strl);
        EXPECT_EQ(U32(avih->data, 0), 100000u) << "microseconds a frame";
        EXPECT_EQ(U32(avih->data, 16), clip.frames);
        EXPECT_EQ(U32(avih->data, 24), 1u) << "streams";
        EXPECT_EQ(LONG(U32(avih->data, 32)), clip.width);
        EXPECT_EQ(LONG(U32(avih->data, 36)), clip.height);

        const std::vector<Chunk> stream = Chunks(strl->data);
        const Chunk* strh = Find(stream, "strh");
        const Chunk* strf = Find(stream, "strf");
        ASSERT_TRUE(strh && strf);
        EXPECT_EQ(FourCC(strh->data, 0), "vids");
        EXPECT_EQ(U32(strh->data, 24) / U32(strh->data, 20), 10u) << "frames a second (rate / scale)";
        EXPECT_EQ(U32(strh->data, 32), clip.frames);
        ASSERT_GE(strf->data.n, sizeof(BITMAPINFOHEADER));
        BITMAPINFOHEADER format;
        memcpy(&format, strf->data.p, sizeof(format));
        EXPECT_EQ(format.biWidth, clip.width);
        EXPECT_EQ(format.biHeight, clip.height);
        EXPECT_EQ(format.biBitCount, 8);
        EXPECT_EQ(format.biCompression, DWORD(BI_RLE8));

        // Every frame is a chunk of compressed video, listed by the index at its place.
        const std::vector<Chunk> frames = Chunks(movi->data);
        ASSERT_EQ(frames.size(), clip.frames);
        ASSERT_EQ(idx1->data.n, clip.frames * 16);
        DWORD largest = 0;
        for (DWORD i = 0; i < clip.frames; ++i) {
            EXPECT_EQ(frames[i].id, "00dc") << i;
            EXPECT_EQ(FourCC(idx1->data, i * 16), "00dc") << i;
            EXPECT_EQ(U32(idx1->data, i * 16 + 8), frames[i].offset + 4) << i << ": from the list type \"movi\"";
            EXPECT_EQ(U32(idx1->data, i * 16 + 12), frames[i].data.n) << i;
            largest = std::max(largest, frames[i].data.n);
        }
        // The control draws nothing from a frame larger than the header's image size.
        EXPECT_GE(format.biSizeImage, largest);
    }
}

TEST(Animation, ControlOpensTheClipDrawsEveryFrameAndPlays) {
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_ANIMATE_CLASS};
    ASSERT_TRUE(InitCommonControlsEx(&icc));
    for (const Clip& clip : kClips) {
        SCOPED_TRACE(clip.id);
        CHostWindow host;
        ASSERT_NE(host.Get(), nullptr);
        // Without ACS_CENTER the control takes the size of the clip it opens.
        const HWND control = CreateWindowExA(0, ANIMATE_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, host.Get(),
                                             HMENU(IDC_ANIMATE), GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(
            SendMessageA(control, ACM_OPENA, WPARAM(GetModuleHandleW(nullptr)), LPARAM(MAKEINTRESOURCEA(clip.id))));
        RECT client = {};
        GetClientRect(control, &client);
        EXPECT_EQ(client.right, clip.width);
        EXPECT_EQ(client.bottom, clip.height);

        // Each frame, shown on its own, paints the whole picture, and no two frames in a row
        // are the same picture.
        std::vector<DWORD> previous;
        for (DWORD frame = 0; frame < clip.frames; ++frame) {
            ASSERT_TRUE(SendMessageA(control, ACM_PLAY, 1, MAKELONG(frame, frame))) << frame;
            const std::vector<DWORD> pixels = PaintedFrame(control, clip.width, clip.height);
            ASSERT_FALSE(pixels.empty());
            const std::set<DWORD> colours(pixels.begin(), pixels.end());
            EXPECT_EQ(colours.count(kUnpainted), 0u) << frame;
            EXPECT_GE(colours.size(), 3u) << frame;
            EXPECT_NE(pixels, previous) << frame;
            previous = pixels;
        }
        EXPECT_FALSE(SendMessageA(control, ACM_PLAY, 1, MAKELONG(clip.frames, clip.frames))) << "past the last frame";

        ASSERT_TRUE(SendMessageA(control, ACM_PLAY, WPARAM(-1), MAKELONG(0, 0xFFFF)));
        EXPECT_TRUE(host.WaitForNotification(ACN_START));
        EXPECT_TRUE(SendMessageA(control, ACM_STOP, 0, 0));
        EXPECT_TRUE(host.WaitForNotification(ACN_STOP));
    }
}
