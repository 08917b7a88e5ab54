// Hosts compile against sdk/include/Varnex.h; the library is built from front/VarnexExports.h.
// Both declare the same C functions here, in one translation unit, so a parameter or result
// that differs is a conflicting declaration and the build stops. The header's pointer types,
// which hosts use with GetProcAddress, must be exactly the library's function types.
#include <type_traits>

#include "front/VarnexExports.h"
#include "sdk/include/Varnex.h"

#define VX_SAME_AS_LIBRARY(name) \
    static_assert(std::is_same<decltype(&::name), PFN_##name>::value, "Varnex.h: " #name " differs from the library");

// One line per export of front/Varnex.def, written by the build.
#include "VarnexExportList.inc"
