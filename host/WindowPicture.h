// The pixels of a window as it is drawn, frame and caption included, after it has painted what
// it has pending (a window of another thread paints on its own thread meanwhile).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
};

bool CaptureWindow(HWND hwnd, WindowPixels& picture);
