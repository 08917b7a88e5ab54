// The converter's error text as callers receive it.
#pragma once

#include <cstddef>

#include "framework/Cp949Text.h"  // ClipCp949: the text as callers' buffers take it

constexpr size_t kMaxErrorTextBytes = 255;  // callers pass 256-byte buffers
