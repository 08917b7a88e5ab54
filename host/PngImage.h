// A picture as PNG bytes: 8-bit indexed colour when it has at most 256 colours (pictures of
// dialogs nearly always do, and then come out small), 8-bit RGB otherwise. Platform-neutral.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// rgb: width * height pixels, row by row from the top, 3 bytes each (red, green, blue).
// Returns the whole file, or "" for an empty picture or a size that does not match.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb);
