// The security module stand-in's test aids, looked up in the mxshim.dll that this process has
// loaded right now (through Varnex.dll or through an import library).
#pragma once

struct ModuleTestAids {
    int(__cdecl* LiveBuffers)() = nullptr;        // buffers handed out and not yet released
    int(__cdecl* StrayFrees)() = nullptr;         // releases of pointers that were not live buffers
    const char*(__cdecl* InitAppId)() = nullptr;  // what the last CL_InitAPI received
    const char*(__cdecl* InitOptions)() = nullptr;
};

// All null when the module is not loaded.
ModuleTestAids LoadedModuleTestAids();
