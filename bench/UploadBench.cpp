// One upload of a local file, timed, in this process: either through the upload dialog (real
// dialog, its worker, wait phase and result) or through a bare WinINet client in the same prefix
// that sends the same body: the file read in 1055-byte blocks, each encrypted on its own with the
// security module, the ciphertext gathered into writes of up to 64 KiB. Prints one line:
//   <mode> ok=<0|1> bytes=<file bytes> seconds=<s> mbps=<MB/s of file> captions=<n> peak_ws=<bytes>
// ok is 1 only when the service accepted the upload ("[00]"); captions counts the dialog's
// caption changes (0 for the bare client).
// Usage: upload_bench.exe dialog|bare <url> <file>
#include <windows.h>
#include <objbase.h>
#include <wininet.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "framework/Owners.h"
#include "front/CryptoService.h"
#include "front/GlobalState.h"
#include "platform/PlatformUtils.h"
#include "tests/front/ModuleConfig.h"
#include "upload/UploadDlg.h"
#include "upload/UploadRules.h"

namespace {

constexpr size_t kPieceSize = 64 * 1024;
constexpr char kResultHeader[] = "PEMU-Error-Code";

using CBenchUploadDlg = CCaptionCounting<CUploadDlg>;

std::string Description(const std::string& path) {
    return RequestDescription(GetFileNameFromPath(path.c_str()).str(), false);
}

// *pStart is set when the dialog starts: the broker's start-up is not part of a transfer (a host
// makes it once per process).
bool DialogUpload(const std::string& url, const std::string& path, unsigned* pCaptions, double* pStart) {
    CComRef<IFileBroker> broker;
    if (FAILED(CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker, broker.OutVoid())))
        return false;
    CBenchUploadDlg dlg;
    dlg.m_strURL = url.c_str();
    dlg.m_strSrcPath = path.c_str();
    dlg.m_strSendPath = path.c_str();
    dlg.m_strHeaders = Description(path).c_str();
    dlg.m_pBrokerUnk = broker;
    *pStart = Now();
    const bool ended = dlg.DoModal() == IDOK;
    *pCaptions = dlg.CaptionChanges();
    return ended && IsAcceptedResult(dlg.m_strResult.str());
}

bool WriteAll(HINTERNET request, const std::string& piece) {
    DWORD done = 0;
    while (done < piece.size()) {
        DWORD written = 0;
        if (!InternetWriteFile(request, piece.data() + done, DWORD(piece.size()) - done, &written) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool BareUpload(const std::string& url, const std::string& path) {
    CUrlParts parts;
    if (!CrackUrl(url, &parts)) return false;
    CKernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file.IsValid() || !GetFileSizeEx(file, &size)) return false;
    CInternetHandle session(InternetOpenA("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CInternetHandle connect(
        InternetConnectA(session, parts.host.c_str(), parts.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    CInternetHandle request(HttpOpenRequestA(connect, "POST", parts.object.c_str(), nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_NO_CACHE_WRITE, 0));
    if (!request) return false;
    const std::string headers = Description(path);
    INTERNET_BUFFERSA buffers = {};
    buffers.dwStructSize = sizeof(buffers);
    buffers.lpcszHeader = headers.c_str();
    buffers.dwHeadersLength = DWORD(headers.size());
    buffers.dwBufferTotal = AnnouncedBodyLength(DWORD(size.QuadPart));
    if (!HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) return false;

    std::string piece;
    piece.reserve(kPieceSize);
    char block[kUploadBlockSize];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, block, kUploadBlockSize, &n, nullptr)) return false;
        if (n > 0) {
            CModuleBuffer cipher;
            int nCipher = 0;
            if (!EncryptData(nullptr, block, int(n), &cipher, &nCipher)) return false;
            if (piece.size() + size_t(nCipher) > kPieceSize) {
                if (!WriteAll(request, piece)) return false;
                piece.clear();
            }
            piece.append(cipher.Get(), size_t(nCipher));
        }
        if (n < kUploadBlockSize) break;
    }
    if (!piece.empty() && !WriteAll(request, piece)) return false;
    if (!HttpEndRequestA(request, nullptr, 0, 0)) return false;

    char result[256] = {};
    lstrcpynA(result, kResultHeader, sizeof(result));
    DWORD length = sizeof(result);
    return HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, result, &length, nullptr) && IsAcceptedResult(result);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: upload_bench.exe dialog|bare <url> <file>\n");
        return 2;
    }
    const std::string mode = argv[1], url = argv[2], path = argv[3];
    CComApartment com(COINIT_MULTITHREADED);
    CModuleConfig config;
    config.Use();
    g_hSecApi = CL_InitAPI("tavel", "");
    g_hCms = CL_InitCMSHandle(g_hSecApi);

    unsigned captions = 0;
    double t0 = Now();
    const bool ok = mode == "dialog" ? DialogUpload(url, path, &captions, &t0) : BareUpload(url, path);
    const double seconds = Now() - t0;

    const double bytes = FileBytes(path);
    std::printf("%s ok=%d bytes=%.0f seconds=%.3f mbps=%.2f captions=%u peak_ws=%lu\n", mode.c_str(), ok ? 1 : 0, bytes,
                seconds, bytes / seconds / 1048576.0, captions, static_cast<unsigned long>(PeakWorkingSet()));
    CL_FinishAPI(g_hSecApi);
    return ok ? 0 : 1;
}
