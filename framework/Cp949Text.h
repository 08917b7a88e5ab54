// CP949 text cut to a byte budget, as callers' fixed buffers need it. Platform-neutral.
#pragma once

#include <cstddef>
#include <string>

// The longest head of the text within nMaxBytes that does not cut a double-byte character (a lead
// byte as the very last byte of the text counts as a character alone).
std::string ClipCp949(const std::string& text, size_t nMaxBytes);
