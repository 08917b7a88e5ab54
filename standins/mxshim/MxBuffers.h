// Buffers the module hands to its callers through char** results. They are allocated here and
// released only by CL_Free. Every live buffer is known, so that a caller's leak (a buffer never
// released) or second release (a pointer that is no longer live) shows in a count instead of a
// heap corruption.
#pragma once

#include <cstddef>

namespace mxshim {

// A new buffer of size bytes (at least one); null when out of memory.
char* AllocateBuffer(size_t size);
// Frees a live buffer. A pointer that is not live is left alone, counted as a stray release,
// and false is returned.
bool ReleaseBuffer(void* buffer);

// Buffers handed out and not yet released, and releases of pointers that were not live.
long LiveBufferCount();
long StrayReleaseCount();

}  // namespace mxshim
