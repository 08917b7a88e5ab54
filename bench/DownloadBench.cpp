// One download of a URL, timed, in this process: either through the download dialog (real
// dialog, real broker, gathered writes) or through a bare WinINet client in the same prefix that
// reads the same body in 1616-byte reads, decrypts each record with the security module and
// writes the plaintext to a local file (with the same line-end conversion). Prints one line:
//   <mode> ok=<0|1> bytes=<plaintext bytes> seconds=<s> mbps=<MB/s of body> broker_calls=<n> captions=<n>
//   peak_ws=<bytes>
// captions counts the dialog's caption changes (0 for the bare client).
// Usage: download_bench.exe dialog|bare <url> <output folder> <file name> [line end]
#include <windows.h>
#include <objbase.h>
#include <wininet.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "download/HttpFileDownloadDlg.h"
#include "download/LineEnds.h"
#include "download/RecordAssembly.h"
#include "front/CryptoService.h"
#include "front/GlobalState.h"
#include "tests/front/ModuleConfig.h"

namespace {

using CBenchDownloadDlg = CCaptionCounting<CHttpFileDownloadDlg>;

// *pStart is set when the dialog starts: the broker's start-up is not part of a transfer (a host
// makes it once per process).
bool DialogDownload(const std::string& url, const std::string& folder, const std::string& name, const char* lineEnd,
                    unsigned* pCalls, unsigned* pCaptions, double* pStart) {
    CComRef<IFileBroker> broker;
    if (FAILED(CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker, broker.OutVoid())))
        return false;
    CBenchDownloadDlg dlg;
    dlg.m_strURL = url.c_str();
    dlg.m_strFileName = name.c_str();
    dlg.m_nSaveMode = 99;
    dlg.m_strLastDir = folder.c_str();
    dlg.m_strLineEnd = lineEnd;
    dlg.m_pBrokerUnk = broker;
    *pStart = Now();
    const INT_PTR result = dlg.DoModal();
    *pCalls = dlg.BrokerCalls();
    *pCaptions = dlg.CaptionChanges();
    return result == IDOK;
}

bool BareDownload(const std::string& url, const std::string& path, const char* lineEnd) {
    CUrlParts parts;
    if (!CrackUrl(url, &parts)) return false;
    CInternetHandle session(InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CInternetHandle connect(
        InternetConnectA(session, parts.host.c_str(), parts.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    static LPCSTR accept[] = {"*/*", nullptr};
    CInternetHandle request(HttpOpenRequestA(connect, nullptr, parts.object.c_str(), "HTTP/1.1", nullptr, accept,
                                             INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request || !HttpSendRequestA(request, nullptr, 0, nullptr, 0)) return false;
    CKernelHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    const LineEndMode mode = UsesLineWriter(lineEnd) ? LineEndModeOf(lineEnd) : LineEndMode::Unchanged;
    std::string converted;
    char block[kRecordSize];
    for (;;) {
        DWORD n = 0;
        if (!InternetReadFile(request, block, kRecordSize, &n)) return false;
        if (n == 0) return true;
        CModuleBuffer plain;
        int nPlain = 0;
        if (!DecryptData(nullptr, block, int(n), &plain, &nPlain)) return false;
        const char* out = plain.Get();
        DWORD length = DWORD(nPlain);
        if (mode != LineEndMode::Unchanged) {
            converted.clear();
            AppendWithLineEnds(plain.Get(), size_t(nPlain), mode, converted);
            out = converted.data();
            length = DWORD(converted.size());
        }
        DWORD written = 0;
        if (!WriteFile(file, out, length, &written, nullptr) || written != length) return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: download_bench.exe dialog|bare <url> <output folder> <file name> [line end]\n");
        return 2;
    }
    const std::string mode = argv[1], url = argv[2], folder = argv[3], name = argv[4];
    const char* lineEnd = argc > 5 ? argv[5] : "";
    CComApartment com(COINIT_MULTITHREADED);
    CModuleConfig config;
    config.Use();
    g_hSecApi = CL_InitAPI("tavel", "");
    g_hCms = CL_InitCMSHandle(g_hSecApi);

    unsigned calls = 0, captions = 0;
    const std::string path = folder + name;
    double t0 = Now();
    const bool ok = mode == "dialog" ? DialogDownload(url, folder, name, lineEnd, &calls, &captions, &t0)
                                     : BareDownload(url, path, lineEnd);
    const double seconds = Now() - t0;

    const double bytes = FileBytes(path);
    std::printf("%s ok=%d bytes=%.0f seconds=%.3f mbps=%.2f broker_calls=%u captions=%u peak_ws=%lu\n", mode.c_str(),
                ok ? 1 : 0, bytes, seconds, bytes / seconds / 1048576.0, calls, captions,
                static_cast<unsigned long>(PeakWorkingSet()));
    DeleteFileA(path.c_str());
    CL_FinishAPI(g_hSecApi);
    return ok ? 0 : 1;
}
