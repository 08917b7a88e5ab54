/*
 * Copies the pixels of a whole window, frame included, into top-down RGB bytes. It draws the
 * window DC into a 32-bit DIB section and then reorders each pixel's bytes. Scoped deleters
 * release the DC, the memory DC and the bitmap on every return.
 */
#include "host/WindowPicture.h"

#include <memory>
#include <type_traits>

namespace {

// ReleaseDC needs the window the DC came from, so this deleter carries the HWND.
struct WindowDcRelease {
    HWND hwnd;
    void operator()(HDC dc) const { ReleaseDC(hwnd, dc); }
};
struct DcDelete {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
struct BitmapDelete {
    void operator()(HBITMAP bitmap) const { DeleteObject(bitmap); }
};

}  // namespace

bool CaptureWindow(HWND hwnd, WindowPixels& picture) {
    // Pending paints first, so that a window that has just appeared is taken as drawn.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT rect = {};
    if (!GetWindowRect(hwnd, &rect)) return false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;

    // GetWindowDC covers the non-client area as well, which matches the size that GetWindowRect
    // reports.
    std::unique_ptr<std::remove_pointer<HDC>::type, WindowDcRelease> source(GetWindowDC(hwnd), WindowDcRelease{hwnd});
    if (!source) return false;
    std::unique_ptr<std::remove_pointer<HDC>::type, DcDelete> memory(CreateCompatibleDC(source.get()));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    // At 32 bits each row is already a multiple of four bytes, so pixel i is simply at 4*i, with
    // no row padding to skip.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    std::unique_ptr<std::remove_pointer<HBITMAP>::type, BitmapDelete> bitmap(
        CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || !bits) return false;
    // GdiFlush finishes any batched drawing before the bits are read. The old object goes back
    // into the memory DC so that the bitmap is no longer selected when its deleter removes it.
    const HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
    const BOOL copied = BitBlt(memory.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    GdiFlush();
    SelectObject(memory.get(), previous);
    if (!copied) return false;

    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    const uint8_t* bgrx = static_cast<const uint8_t*>(bits);
    // The DIB holds blue, green, red and an unused byte for each pixel; this loop keeps red, green
    // and blue in that order.
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        picture.rgb[3 * i] = bgrx[4 * i + 2];
        picture.rgb[3 * i + 1] = bgrx[4 * i + 1];
        picture.rgb[3 * i + 2] = bgrx[4 * i];
    }
    return true;
}
