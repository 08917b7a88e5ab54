/*
 * Keeps the resource module in one atomic, process-wide handle that falls back to the program's
 * own module while unset, and derives the application title once from this code's module file
 * name.
 */
#include "framework/Module.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::atomic<HINSTANCE> g_hResource{nullptr};
}

HINSTANCE AfxGetLibraryModule() {
    HMODULE h = nullptr;
    // The address of this function names the module that holds it; with the reference count
    // unchanged, nothing has to be freed.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&AfxGetLibraryModule), &h);
    return h;
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE h = g_hResource.load();
    return h ? h : GetModuleHandleA(nullptr);
}

void AfxSetResourceHandle(HINSTANCE hInstance) { g_hResource.store(hInstance); }

const char* AfxGetAppName() {
    static std::once_flag once;
    static std::string name;
    std::call_once(once, [] {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(AfxGetLibraryModule(), path, MAX_PATH);
        std::string full(path);
        const size_t slash = full.find_last_of("\\/");
        name = slash == std::string::npos ? full : full.substr(slash + 1);
        const size_t dot = name.rfind('.');
        // dot > 0 keeps a name whose only dot comes first, such as ".cfg", whole.
        if (dot != std::string::npos && dot > 0) name.erase(dot);
    });
    return name.c_str();
}

CLibraryResourceScope::CLibraryResourceScope() : m_hPrevious(g_hResource.load()) {
    AfxSetResourceHandle(AfxGetLibraryModule());
}

CLibraryResourceScope::~CLibraryResourceScope() { AfxSetResourceHandle(m_hPrevious); }
