#include "bench/ProcessCounters.h"

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <vector>

// Windows counts all four for us (GetProcessHandleCount, GetGuiResources, GetProcessMemoryInfo).
// Wine 8 answers 0 to the first two (GetGuiResources fails with ERROR_CALL_NOT_IMPLEMENTED), so
// there the soak counts for itself: handles from the system's handle list, GDI objects from this
// process's GDI handle table (its layout checked with a brush made for the purpose, else not
// counted), and for USER objects the process's windows, the USER objects a transfer makes.
namespace {

using QuerySystemInformation = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
using QueryProcessInformation = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

FARPROC NtdllFunction(const char* name) { return GetProcAddress(GetModuleHandleA("ntdll.dll"), name); }

constexpr ULONG kSystemHandleInformation = 16;

// One entry of the system's handle list.
struct SystemHandleEntry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR attributes;
    USHORT handle;
    PVOID object;
    ACCESS_MASK grantedAccess;
};

long HandlesFromSystemList() {
    const auto query =
        reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(NtdllFunction("NtQuerySystemInformation")));
    if (!query) return -1;
    std::vector<char> buffer(1 << 20);
    for (int attempt = 0; attempt < 4; ++attempt, buffer.resize(buffer.size() * 4)) {
        ULONG needed = 0;
        if (query(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed) != 0) continue;
        const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
        const auto* entries = reinterpret_cast<const SystemHandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
        const USHORT self = USHORT(GetCurrentProcessId());
        long mine = 0;
        for (ULONG i = 0; i < count; ++i) mine += entries[i].processId == self ? 1 : 0;
        return mine;
    }
    return -1;
}

// Wine keeps a process's GDI objects in a table of 65,536 entries of 24 bytes, found through the
// process environment block: the handle's low word is the index, its high word is repeated at
// offset 12 of a live entry, and offset 14 holds the object type (0 when free).
constexpr size_t kGdiEntries = 65536;
constexpr size_t kGdiEntrySize = 24;
constexpr size_t kGdiUniqueOffset = 12;
constexpr size_t kGdiTypeOffset = 14;
constexpr size_t kPebGdiTableOffset = 0x94;  // 32-bit process environment block

const BYTE* GdiTable() {
    const auto query =
        reinterpret_cast<QueryProcessInformation>(reinterpret_cast<void*>(NtdllFunction("NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info = {};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof(info), nullptr) != 0 ||
        !info.PebBaseAddress)
        return nullptr;
    const BYTE* peb = reinterpret_cast<const BYTE*>(info.PebBaseAddress);
    return *reinterpret_cast<const BYTE* const*>(peb + kPebGdiTableOffset);
}

bool GdiEntryLive(const BYTE* table, HGDIOBJ object) {
    const ULONG_PTR h = reinterpret_cast<ULONG_PTR>(object);
    const BYTE* entry = table + LOWORD(h) * kGdiEntrySize;
    return entry[kGdiTypeOffset] != 0 && *reinterpret_cast<const USHORT*>(entry + kGdiUniqueOffset) == HIWORD(h);
}

// Whether the table reads as described: a new brush shows up live and its entry frees with it.
bool GdiTableReadable(const BYTE* table) {
    if (!table) return false;
    HBRUSH probe = CreateSolidBrush(RGB(1, 2, 3));
    const bool live = probe && GdiEntryLive(table, probe);
    DeleteObject(probe);
    return live && !GdiEntryLive(table, probe);
}

long GdiObjectsFromTable() {
    const BYTE* table = GdiTable();
    if (!GdiTableReadable(table)) return -1;
    long n = 0;
    for (size_t i = 0; i < kGdiEntries; ++i) n += table[i * kGdiEntrySize + kGdiTypeOffset] != 0 ? 1 : 0;
    return n;
}

BOOL CALLBACK CountOwnWindow(HWND hwnd, LPARAM counter) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<long*>(counter);
    EnumChildWindows(hwnd, &CountOwnWindow, counter);
    return TRUE;
}

// Top-level, child and message-only windows of this process.
long OwnWindows() {
    long n = 0;
    EnumWindows(&CountOwnWindow, reinterpret_cast<LPARAM>(&n));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
        CountOwnWindow(w, reinterpret_cast<LPARAM>(&n));
    return n;
}

void AddNote(std::string& notes, const char* note) { notes += (notes.empty() ? "" : "; ") + std::string(note); }

// GetGuiResources, or -1 when it counts nothing here.
long GuiResources(DWORD kind) {
    SetLastError(0);
    const DWORD n = GetGuiResources(GetCurrentProcess(), kind);
    return n == 0 && GetLastError() != 0 ? -1 : long(n);
}

}  // namespace

CProcessCounters MeasureProcess() {
    CProcessCounters c;
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles) && handles > 0) {
        c.handles = long(handles);
    } else {
        c.handles = HandlesFromSystemList();
        AddNote(c.method, "handles from the system's handle list");
    }
    c.gdiObjects = GuiResources(GR_GDIOBJECTS);
    if (c.gdiObjects < 0) {
        c.gdiObjects = GdiObjectsFromTable();
        AddNote(c.method, c.gdiObjects < 0 ? "GDI objects not countable" : "GDI objects from the GDI handle table");
    }
    c.userObjects = GuiResources(GR_USEROBJECTS);
    if (c.userObjects < 0) {
        c.userObjects = OwnWindows();
        AddNote(c.method, "USER objects counted as windows");
    }
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    if (GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc))) c.workingSetKB = long(pmc.WorkingSetSize / 1024);
    return c;
}
