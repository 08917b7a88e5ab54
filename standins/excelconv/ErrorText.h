// The converter's error text as callers receive it.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kMaxErrorTextBytes = 255;  // callers pass 256-byte buffers

// The longest head of the CP949 text within nMaxBytes that does not cut a double-byte character.
std::string ClipCp949(const std::string& text, size_t nMaxBytes);
