/*
 * Fills a ModuleTestAids from the mxshim.dll already loaded in this process.
 */
#include "tests/front/ModuleTestAids.h"

#include <windows.h>

#include <type_traits>

ModuleTestAids LoadedModuleTestAids() {
    ModuleTestAids aids;
    const HMODULE module = GetModuleHandleA("mxshim.dll");
    if (!module) return aids;
    // The lambda casts each export to its field's own pointer type; an export that is not found
    // leaves that field null.
    auto find = [module](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
            reinterpret_cast<void*>(GetProcAddress(module, name)));
    };
    find(aids.LiveBuffers, "MXT_LiveBuffers");
    find(aids.StrayFrees, "MXT_StrayFrees");
    find(aids.InitAppId, "MXT_InitAppId");
    find(aids.InitOptions, "MXT_InitOptions");
    return aids;
}
