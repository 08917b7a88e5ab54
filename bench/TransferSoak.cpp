// The soak: one host process loads the real Varnex.dll and runs many transfers in a row against
// the reference service - downloads and uploads, with a 404 every 7th, a cancel every 11th (a
// download and an upload in turn, the dialog's Cancel pressed once the first percent shows) and a
// refused upload every 13th, after two rounds of every kind. Each transfer's result and boxes are checked. The
// process's handle count, GDI and USER objects and working set after the last transfer are compared with those after
// the first ones (the warm-up: broker, security module, WinINet and the dialogs loaded).
//
// Usage: transfer_soak.exe [transfers (300)] [warm-up (20)]
// Environment: VX_SERVICE_HTTP (the service's base URL), VX_SERVICE_ROOT (its file folder, Unix).
// Prints the counters every 20 transfers and a verdict; exit code 0 only when every transfer
// ended as expected and every counter stayed within its margin (3: a transfer hung).
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ServiceClient.h"
#include "bench/ProcessCounters.h"
#include "tests/front/ModuleConfig.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/TestData.h"

namespace {

// Margins of "after the last" over "after the warm-up".
constexpr long kHandleMargin = 5;
constexpr long kGuiObjectMargin = 5;
constexpr long kWorkingSetMarginKB = 2048;

constexpr size_t kDownloadSize = 256 * 1024;
constexpr size_t kUploadSize = 100 * 1000;
// Large enough that the service's slow reading holds the upload in its sending phase.
constexpr size_t kSlowUploadSize = 4 * 1024 * 1024;
const char kRefusal[] = "[07]ERROR soak refusal";
// A transfer still running after this long is taken as hung (the slowest, a cancelled slow upload,
// takes seconds even on a busy machine).
constexpr DWORD kHungAfterMs = 180 * 1000;

enum class Kind { Download, Upload, NotFound, CancelDownload, CancelUpload, Refused };
constexpr int kKinds = 6;

// The first transfers go through every kind twice, so that what each kind loads once for the
// process (box icons, dialog resources, caches) is in place before the warm-up's counters are
// taken; after them the mix below.
Kind KindOf(int n) {
    if (n <= 2 * kKinds) return Kind((n - 1) % kKinds);
    if (n % 13 == 0) return Kind::Refused;
    if (n % 11 == 0) return (n / 11) % 2 ? Kind::CancelDownload : Kind::CancelUpload;
    if (n % 7 == 0) return Kind::NotFound;
    return n % 2 ? Kind::Download : Kind::Upload;
}

bool IsDownload(Kind kind) { return kind == Kind::Download || kind == Kind::NotFound || kind == Kind::CancelDownload; }

const char* NameOf(Kind kind) {
    switch (kind) {
        case Kind::Download: return "download";
        case Kind::Upload: return "upload";
        case Kind::NotFound: return "download 404";
        case Kind::CancelDownload: return "download cancelled";
        case Kind::CancelUpload: return "upload cancelled";
        case Kind::Refused: return "upload refused";
    }
    return "?";
}

void PrintCounters(const char* label, const CProcessCounters& c) {
    std::printf("%-12s handles %5ld  GDI %5ld  USER %5ld  working set %7ld KB\n", label, c.handles, c.gdiObjects,
                c.userObjects, c.workingSetKB);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Presses Cancel once the caption shows the first percent (the body is moving), or after 30 s.
void CancelOnceMoving(HWND dialog) {
    for (int i = 0; i < 3000; ++i) {
        wchar_t caption[256] = {};
        GetWindowTextW(dialog, caption, 256);
        if (wcsstr(caption, L"완료됨")) break;
        Sleep(10);
    }
    ClickButton(dialog, IDCANCEL);
}

class CSoak {
public:
    CSoak() : m_lib(m_config) {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        m_strDir = std::string(temp) + "varnex-soak-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_strDir.c_str(), nullptr);
    }
    ~CSoak() {
        for (const char* name : {"upload.bin", "slow-upload.bin"}) DeleteFileA((m_strDir + name).c_str());
        RemoveDirectoryA(m_strDir.c_str());
        DeleteFileA((ServiceRootDir() + "\\" + kServedName).c_str());
    }

    bool Prepare() {
        if (!m_lib.IsLoaded()) {
            std::printf("Varnex.dll not loaded\n");
            return false;
        }
        if (ServiceHttpUrl().empty() || !getenv("VX_SERVICE_ROOT")) {
            std::printf("VX_SERVICE_HTTP and VX_SERVICE_ROOT must name the reference service\n");
            return false;
        }
        m_lib.XF_SetCallerHwnd(m_host.Handle());
        return WriteFileBytes(ServiceRootDir() + "\\" + kServedName, SampleBytes(kDownloadSize, 1)) &&
               WriteFileBytes(m_strDir + "upload.bin", SampleBytes(kUploadSize, 2)) &&
               WriteFileBytes(m_strDir + "slow-upload.bin", SampleBytes(kSlowUploadSize, 3));
    }

    // Runs transfer n and says what was wrong with its outcome ("" when all was as expected).
    std::string Run(int n) {
        const Kind kind = KindOf(n);
        const std::string base = ServiceHttpUrl();
        const std::string tag = std::to_string(n);
        const std::string download = base + "/soak/" + tag + "?file=" + kServedName + "&records=1&file_length=auto";
        const std::string upload = base + "/upload/soak/" + tag;
        BoxWatcher watcher;
        // Our own dialogs (message boxes are answered before any rule is asked).
        watcher.OnWindow([](const WatchedWindow& w) { return w.className == L"#32770"; },
                         [kind](HWND dialog) {
                             if (kind == Kind::CancelDownload || kind == Kind::CancelUpload) CancelOnceMoving(dialog);
                         });
        int result = -1;
        if (IsDownload(kind)) {
            const char* query = kind == Kind::NotFound         ? "&status=404"
                                : kind == Kind::CancelDownload ? "&chunk=4096&pause_ms=20"
                                                               : "";
            result = m_lib.XF_getRemoteFileByLine((download + query).c_str(), "soak.bin", "", 11, -1, nullptr);
        } else {
            const std::string file = m_strDir + (kind == Kind::CancelUpload ? "slow-upload.bin" : "upload.bin");
            const char* query = kind == Kind::CancelUpload ? "?read_pause_ms=20"
                                : kind == Kind::Refused    ? "?result=%5B07%5DERROR%20soak%20refusal"
                                                           : "";
            result = m_lib.XF_SendEncFile(file.c_str(), (upload + query).c_str(), 0, 0, 0);
        }
        const std::vector<WatchedWindow> boxes = watcher.Boxes();
        std::string fault = Check(kind, result, boxes, watcher.Windows().size());
        if (kind == Kind::Download && fault.empty()) fault = CheckAndRemoveSavedFile();
        if (!fault.empty()) fault = std::string(NameOf(kind)) + ": " + fault + "\n" + watcher.Describe();
        return fault;
    }

private:
    static constexpr const char* kServedName = "varnex-soak-download.bin";

    static std::string Check(Kind kind, int result, const std::vector<WatchedWindow>& boxes, size_t dialogs) {
        const int expected = kind == Kind::Download || kind == Kind::Upload ? 1 : 0;
        if (result != expected) return "result " + std::to_string(result);
        if (dialogs != 1) return std::to_string(dialogs) + " transfer dialogs";
        switch (kind) {
            case Kind::Download:
            case Kind::CancelDownload:
            case Kind::CancelUpload: return boxes.empty() ? "" : "unexpected box";
            case Kind::Upload:
                return boxes.size() == 1 && boxes[0].caption == L"업로드 완료" ? "" : "no single completion box";
            case Kind::NotFound: return boxes.size() == 1 && boxes[0].caption == L"에러" ? "" : "no single error box";
            case Kind::Refused:
                return boxes.size() == 1 && boxes[0].text == FromAnsi(kRefusal) ? "" : "no single refusal box";
        }
        return "";
    }

    std::string CheckAndRemoveSavedFile() {
        char saved[MAX_PATH * 2] = {};
        if (m_lib.XF_GetSavedFileName(saved) == 0) return "no saved name";
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        const bool whole =
            GetFileAttributesExA(saved, GetFileExInfoStandard, &data) && data.nFileSizeLow == kDownloadSize;
        DeleteFileA(saved);
        return whole ? "" : std::string("saved file missing or of the wrong size: ") + saved;
    }

    CModuleConfig m_config;
    CVarnexLibrary m_lib;
    CHostWindow m_host;
    std::string m_strDir;
};

// Ends the process with exit code 3 when a transfer runs past kHungAfterMs: a hang in the library
// is reported with the transfer's number and kind instead of stopping the soak for good.
class CHangWatch {
public:
    CHangWatch() : m_thread(std::thread([this] { Watch(); })) {}
    ~CHangWatch() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void Starting(int n) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nTransfer = n;
        m_changed.notify_all();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            const int n = m_nTransfer;
            const bool moved = m_changed.wait_for(lock, std::chrono::milliseconds(kHungAfterMs),
                                                  [&] { return m_stop || m_nTransfer != n; });
            if (!moved && n > 0) {
                std::printf("transfer %d (%s) has not ended after %lu s: the library hangs\nsoak FAILED\n", n,
                            NameOf(KindOf(n)), static_cast<unsigned long>(kHungAfterMs / 1000));
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nTransfer = 0;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv) {
    const int transfers = argc > 1 ? std::atoi(argv[1]) : 300;
    const int warmUp = argc > 2 ? std::atoi(argv[2]) : 20;
    if (transfers <= warmUp || warmUp < 1) {
        std::fprintf(stderr, "usage: transfer_soak.exe [transfers (300)] [warm-up (20), fewer than transfers]\n");
        return 2;
    }
    CSoak soak;
    if (!soak.Prepare()) return 2;

    int faults = 0;
    int counts[kKinds] = {};
    CProcessCounters first, last;
    CHangWatch watch;
    for (int n = 1; n <= transfers; ++n) {
        watch.Starting(n);
        const std::string fault = soak.Run(n);
        ++counts[int(KindOf(n))];
        if (!fault.empty() && ++faults <= 5) std::printf("transfer %d: %s\n", n, fault.c_str());
        if (n % 20 == 0 || n == warmUp || n == transfers) {
            const CProcessCounters c = MeasureProcess();
            if (n == warmUp) first = c;
            if (n == transfers) last = c;
            PrintCounters(("after " + std::to_string(n)).c_str(), c);
            std::fflush(stdout);
        }
    }

    std::printf("\n%d transfers:", transfers);
    for (int k = 0; k < kKinds; ++k) std::printf(" %d %s,", counts[k], NameOf(Kind(k)));
    std::printf(" %d not as expected\n", faults);
    if (!last.method.empty()) std::printf("(%s)\n", last.method.c_str());

    struct Row {
        const char* name;
        long first, last, margin;
    };
    const Row rows[] = {
        {"handles", first.handles, last.handles, kHandleMargin},
        {"GDI objects", first.gdiObjects, last.gdiObjects, kGuiObjectMargin},
        {"USER objects", first.userObjects, last.userObjects, kGuiObjectMargin},
        {"working set KB", first.workingSetKB, last.workingSetKB, kWorkingSetMarginKB},
    };
    bool within = true;
    std::printf("%-16s %10s %10s %8s %8s\n", "", ("after " + std::to_string(warmUp)).c_str(),
                ("after " + std::to_string(transfers)).c_str(), "growth", "margin");
    for (const Row& r : rows) {
        if (r.first < 0 || r.last < 0) {
            std::printf("%-16s %10s %10s %8s %8s\n", r.name, "unknown", "unknown", "-", "-");
            continue;
        }
        const bool ok = r.last - r.first <= r.margin;
        within = within && ok;
        std::printf("%-16s %10ld %10ld %+8ld %+8ld %s\n", r.name, r.first, r.last, r.last - r.first, r.margin,
                    ok ? "ok" : "EXCEEDED");
    }
    const bool passed = within && faults == 0;
    std::printf("soak %s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
