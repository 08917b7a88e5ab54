// How fast the real out-of-process broker takes BrokerWrite calls from a transfer dialog's worker
// thread, next to the same writes done in-process with WriteFile, measured in one run: calls of
// 1,600 bytes (a record: what a call costs) and 25 MB in pieces of 512 KiB (what a download
// writes: the broker's bandwidth). Prints one line per size:
//   writes size=<bytes> calls=<n> ok=<0|1> broker_per_s=<calls/s> broker_mbps=<MB/s>
//   local_per_s=<calls/s> local_mbps=<MB/s>
// Usage: broker_write_bench.exe [calls of 1,600 bytes (2000)] [piece KiB (512)]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileBroker.h"
#include "framework/Owners.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

constexpr DWORD kRecord = 1600;
constexpr DWORD kPieceKiB = 512;
constexpr DWORD kPieceBytes = 25 * 1024 * 1024;  // written in pieces

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(to.QuadPart - from.QuadPart) / double(f.QuadPart);
}

std::string TempPath(const char* name) {
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

// Seconds for `calls` writes of `size` bytes through the broker, from a transfer's worker.
double BrokerSeconds(IFileBroker* broker, DWORD size, int calls, bool* pAllOk) {
    const std::vector<char> data(size, 'x');
    const std::string path = TempPath("varnex-bench-broker.bin");
    double seconds = 0;
    int ok = 0;
    CProbeTransferDlg dlg;
    dlg.m_pBrokerUnk = broker;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        d.BrokerOpenFile(path.c_str());
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < calls; ++i) ok += d.BrokerWrite(data.data(), size) ? 1 : 0;
        QueryPerformanceCounter(&t1);
        seconds = Seconds(t0, t1);
        d.BrokerCloseFile();
        d.PostTransferDone(0);
    };
    dlg.DoModal();
    DeleteFileA(path.c_str());
    *pAllOk = ok == calls;
    return seconds;
}

// Seconds for the same writes done in-process.
double LocalSeconds(DWORD size, int calls) {
    const std::vector<char> data(size, 'x');
    const std::string path = TempPath("varnex-bench-local.bin");
    LARGE_INTEGER t0, t1;
    {
        CKernelHandle file(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < calls; ++i) {
            DWORD written = 0;
            WriteFile(file, data.data(), size, &written, nullptr);
        }
        QueryPerformanceCounter(&t1);
    }
    DeleteFileA(path.c_str());
    return Seconds(t0, t1);
}

void Measure(IFileBroker* broker, DWORD size, int calls, bool* pAllOk) {
    bool ok = false;
    const double brokerSeconds = BrokerSeconds(broker, size, calls, &ok);
    const double localSeconds = LocalSeconds(size, calls);
    const double megabytes = double(size) * calls / 1048576.0;
    std::printf("writes size=%lu calls=%d ok=%d broker_per_s=%.0f broker_mbps=%.2f local_per_s=%.0f local_mbps=%.2f\n",
                static_cast<unsigned long>(size), calls, ok ? 1 : 0, calls / brokerSeconds, megabytes / brokerSeconds,
                calls / localSeconds, megabytes / localSeconds);
    *pAllOk = *pAllOk && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    const DWORD piece = (argc > 2 ? DWORD(std::atoi(argv[2])) : kPieceKiB) * 1024;
    CComApartment com(COINIT_MULTITHREADED);
    CComRef<IFileBroker> broker;
    const HRESULT hr =
        CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker, broker.OutVoid());
    if (FAILED(hr)) {
        std::printf("broker not available: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }
    bool allOk = true;
    Measure(broker, kRecord, calls, &allOk);
    if (piece > 0) Measure(broker, piece, int((kPieceBytes + piece - 1) / piece), &allOk);
    return allOk ? 0 : 1;
}
