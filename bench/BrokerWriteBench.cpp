// How many 1,600-byte BrokerWrite calls per second the real out-of-process broker takes from a
// transfer dialog's worker thread, next to the same writes done in-process with WriteFile,
// measured in one run. Usage: broker_write_bench.exe [calls] (default 2000).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FileBroker.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

constexpr DWORD kRecord = 1600;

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

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    const std::vector<char> record(kRecord, 'x');

    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IFileBroker* broker = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker,
                                  reinterpret_cast<void**>(&broker));
    if (FAILED(hr)) {
        std::printf("broker not available: 0x%08lx\n", static_cast<unsigned long>(hr));
        return 1;
    }

    // Through the broker, from the worker of a transfer dialog.
    const std::string brokerFile = TempPath("varnex-bench-broker.bin");
    double brokerSeconds = 0;
    int brokerOk = 0;
    CProbeTransferDlg dlg;
    dlg.m_pBrokerUnk = broker;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        d.BrokerOpenFile(brokerFile.c_str());
        LARGE_INTEGER t0, t1;
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < calls; ++i) brokerOk += d.BrokerWrite(record.data(), kRecord) ? 1 : 0;
        QueryPerformanceCounter(&t1);
        brokerSeconds = Seconds(t0, t1);
        d.BrokerCloseFile();
        d.PostTransferDone(0);
    };
    dlg.DoModal();

    // The same writes in-process.
    const std::string localFile = TempPath("varnex-bench-local.bin");
    HANDLE h = CreateFileA(localFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < calls; ++i) {
        DWORD written = 0;
        WriteFile(h, record.data(), kRecord, &written, nullptr);
    }
    QueryPerformanceCounter(&t1);
    CloseHandle(h);
    const double localSeconds = Seconds(t0, t1);

    broker->Release();
    DeleteFileA(brokerFile.c_str());
    DeleteFileA(localFile.c_str());
    CoUninitialize();

    std::printf("BrokerWrite of %lu bytes, %d calls (%d succeeded)\n", static_cast<unsigned long>(kRecord), calls, brokerOk);
    std::printf("  through the broker:  %10.0f calls/s  (%.2f MB/s)\n", calls / brokerSeconds,
                calls * double(kRecord) / brokerSeconds / 1048576.0);
    std::printf("  in-process WriteFile: %9.0f calls/s  (%.2f MB/s)\n", calls / localSeconds,
                calls * double(kRecord) / localSeconds / 1048576.0);
    std::printf("  ratio in-process / broker: %.0f\n", (calls / localSeconds) / (calls / brokerSeconds));
    return brokerOk == calls ? 0 : 1;
}
