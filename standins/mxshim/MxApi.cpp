// The exported CL_ functions: handle registry, per-handle error texts, test-aid failures, and
// argument checks in front of the cipher and CMS code. Handles are looked up in a registry, so
// a null, finished or made-up handle fails cleanly instead of being dereferenced.
#include "mxshim.h"

#include "MxBuffers.h"
#include "MxCms.h"
#include "MxConfig.h"
#include "MxPlatform.h"
#include "MxTestAids.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace mxshim;

namespace {

// BeginCall records this text for a forced failure, or an empty text when the configuration marks
// that failure as silent.
const char kForcedFailure[] = "forced failure (test aid in the module configuration)";

struct CCmsContext;

// The context behind one CL_InitAPI handle: its configuration, its last error text (guarded by
// m_lock), and the CMS handles made from it, which CL_FinishAPI removes from the registry.
struct CApiContext {
    std::string m_strAppId;
    CMxConfig m_config;
    std::mutex m_lock;
    std::string m_strError;
    std::vector<MX_HANDLE> m_cmsHandles;
};

// The context behind one CMS handle. Its configuration is copied from its API context, and the
// session key and signer credential are set once in CL_InitCMSHandle.
struct CCmsContext {
    CMxConfig m_config;
    CSessionKey m_sessionKey;  // fixed after creation: read by concurrent calls unlocked
    CCertificate m_signerCert;
    CPrivateKey m_signerKey;
    // Why signing cannot run, set when the credential is missing, fails to load or does not match.
    std::string m_strCredentialError;

    std::mutex m_lock;                                // guards what follows
    // Errors are kept per thread, so concurrent calls on one handle each read back their own text
    // through CL_GetCMSErrorMsg.
    std::map<std::thread::id, std::string> m_errors;  // last error text per calling thread
    std::shared_ptr<const CCertificate> m_pRecipient;
    // Per function name, the number of calls that passed the forced-failure check.
    std::map<std::string, long> m_callCounts;

    void SetError(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_errors[std::this_thread::get_id()] = text;
    }
};

// Process-wide registry of live handles.
struct CRegistry {
    std::mutex m_lock;
    // Each handle is its context's own address, and the map's shared_ptr is what keeps the context
    // alive.
    std::map<MX_HANDLE, std::shared_ptr<CApiContext>> m_apis;
    std::map<MX_HANDLE, std::shared_ptr<CCmsContext>> m_cms;
    std::string m_strLastApiError;  // for CL_GetErrorMsg(0) and unknown contexts
    // What the last CL_InitAPI received (test aid).
    bool m_bInitAppId = false, m_bInitOptions = false;
    std::string m_strInitAppId, m_strInitOptions;
};

CRegistry& Registry() {
    static CRegistry* s_pRegistry = new CRegistry;  // never destroyed: calls may come late
    return *s_pRegistry;
}

// The copy is taken under the lock, so a context that CL_FinishAPI erases afterwards lives on
// until the caller drops it.
std::shared_ptr<CApiContext> FindApi(MX_HANDLE h) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    auto it = r.m_apis.find(h);
    return it == r.m_apis.end() ? nullptr : it->second;
}

std::shared_ptr<CCmsContext> FindCms(MX_HANDLE h) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    auto it = r.m_cms.find(h);
    return it == r.m_cms.end() ? nullptr : it->second;
}

// With no context, only the process-wide text is set, and that is what CL_GetErrorMsg returns for
// null or unknown handles.
void SetApiError(CApiContext* pApi, const std::string& text) {
    if (pApi) {
        std::lock_guard<std::mutex> lock(pApi->m_lock);
        pApi->m_strError = text;
    }
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    r.m_strLastApiError = text;
}

// Either pointer may be null, and each given one is reset.
void ClearOut(char** out, int* outLen) {
    if (out) *out = nullptr;
    if (outLen) *outLen = 0;
}

char* CopyOut(const void* data, size_t len, bool bTerminate) {
    char* p = AllocateBuffer(len + (bTerminate ? 1 : 0) + 1);
    if (!p) return nullptr;
    if (len) memcpy(p, data, len);
    // With bTerminate a NUL follows the data, so 100 bytes of PEM get p[100] = 0.
    if (bTerminate) p[len] = 0;
    return p;
}

// A failure that still hands back an output buffer, as a real module may: the caller has to
// release it all the same.
void HandBackForcedBuffer(char** out, int* outLen) {
    // 16 zeroed bytes, owned by the caller like any other result.
    const int kSize = 16;
    char* p = AllocateBuffer(kSize);
    if (!p) return;
    memset(p, 0, kSize);
    *out = p;
    *outLen = kSize;
}

// Common front of every CMS call: the handle, the test-aid failures, the output pointers.
// Returns null (with the error recorded where it can be) when the call must fail.
std::shared_ptr<CCmsContext> BeginCall(MX_HANDLE h, const char* function, bool bNeedsOut, char** out, int* outLen) {
    // Outputs are cleared first, so every failure leaves null and 0, unless a forced failure hands
    // back a buffer below.
    ClearOut(out, outLen);
    std::shared_ptr<CCmsContext> pCms = FindCms(h);
    // An unknown handle has nowhere to record an error, so it fails with no text.
    if (!pCms) return nullptr;
    if (bNeedsOut && (!out || !outLen)) {
        pCms->SetError("no place for the result");
        return nullptr;
    }
    bool bSilent = false;
    // The first m_nFailAfter calls of a function pass and are counted, and every later one fails.
    // With m_nFailAfter 2, calls 1 and 2 pass (count 1, then 2), call 3 sees 2 >= 2 and fails, and
    // the count stays 2. With 0, the first call fails.
    if (pCms->m_config.IsForcedFailure(function, &bSilent)) {
        std::lock_guard<std::mutex> lock(pCms->m_lock);
        long& calls = pCms->m_callCounts[function];
        if (calls >= pCms->m_config.m_nFailAfter) {
            pCms->m_errors[std::this_thread::get_id()] = bSilent ? "" : kForcedFailure;
            // A buffer is handed back only for calls that produce output and only when the
            // configuration asks for it.
            if (bNeedsOut && pCms->m_config.HandsBackBufferOnFailure(function)) HandBackForcedBuffer(out, outLen);
            return nullptr;
        }
        ++calls;
    }
    return pCms;
}

// A zero length with null data is accepted, while a negative length or a null pointer with a
// positive length is refused.
bool CheckInput(CCmsContext& cms, const char* data, int len) {
    if (len < 0)
        cms.SetError("negative input length");
    else if (!data && len > 0)
        cms.SetError("no input data");
    else
        return true;
    return false;
}

int Deliver(CCmsContext& cms, const CBytes& bytes, char** out, int* outLen) {
    // outLen is an int, so a result longer than INT_MAX cannot be reported.
    if (bytes.size() > (size_t)INT_MAX) {
        cms.SetError("result too large");
        return 1;
    }
    // Results are binary, so no NUL is appended.
    char* p = CopyOut(bytes.data(), bytes.size(), false);
    if (!p) {
        cms.SetError("out of memory");
        return 1;
    }
    *out = p;
    *outLen = (int)bytes.size();
    return 0;
}

int SignCommon(MX_HANDLE h, const char* function, const char* data, int len, char** out, int* outLen, bool bUtf16,
               char** signerCertOut) {
    // Shared by CL_Sign, which signs the bytes as given, and CLW_Sign, which first converts CP949
    // text to UTF-16LE and also hands back the signer certificate as PEM.
    std::shared_ptr<CCmsContext> pCms = BeginCall(h, function, true, out, outLen);
    if (!pCms || !CheckInput(*pCms, data, len)) return 1;
    // The key is unloaded whenever the credential was refused, a mismatch included, and
    // m_strCredentialError then says why.
    if (!pCms->m_signerKey.IsLoaded()) {
        pCms->SetError(pCms->m_strCredentialError);
        return 1;
    }
    std::string converted;
    if (bUtf16 && !Cp949ToUtf16le(data, (size_t)len, converted)) {
        pCms->SetError("the text is not valid CP949");
        return 1;
    }
    CBytes signedData;
    std::string error;
    const char* content = bUtf16 ? converted.data() : data;
    size_t contentLen = bUtf16 ? converted.size() : (size_t)len;
    if (!MakeSignedData(pCms->m_signerCert, pCms->m_signerKey, content, contentLen, signedData, &error)) {
        pCms->SetError(error);
        return 1;
    }
    char* certPem = nullptr;
    // The PEM is made before the signed data is delivered. If delivery fails, the PEM is released,
    // so a failure leaves no output at all.
    if (signerCertOut) {
        std::string pem = EncodePem("CERTIFICATE", pCms->m_signerCert.Der());
        certPem = CopyOut(pem.data(), pem.size(), true);
        if (!certPem) {
            pCms->SetError("out of memory");
            return 1;
        }
    }
    if (Deliver(*pCms, signedData, out, outLen) != 0) {
        ReleaseBuffer(certPem);
        return 1;
    }
    // The certificate pointer is published only once the whole call has succeeded.
    if (signerCertOut) *signerCertOut = certPem;
    return 0;
}

}  // namespace

extern "C" {

MX_HANDLE MXAPI CL_InitAPI(const char* appId, const char* options) {
    {
        // Recorded for the test aids; the module has no options of its own and ignores them.
        CRegistry& r = Registry();
        std::lock_guard<std::mutex> lock(r.m_lock);
        // The arguments are recorded before any check, so even a failing call shows what it
        // received.
        r.m_bInitAppId = appId != nullptr;
        r.m_strInitAppId = appId ? appId : "";
        r.m_bInitOptions = options != nullptr;
        r.m_strInitOptions = options ? options : "";
    }
    std::string error;
    if (!InitCrypto(&error)) {
        SetApiError(nullptr, error);
        return nullptr;
    }
    // Both a null and an empty application id are refused.
    if (!appId || !*appId) {
        SetApiError(nullptr, "no application id");
        return nullptr;
    }
    auto pApi = std::make_shared<CApiContext>();
    pApi->m_strAppId = appId;
    bool bExplicit = false;
    std::string path = LocateConfigFile(&bExplicit);
    // An empty path means there is no file to load, and the call goes on with the default
    // configuration.
    if (!path.empty() && !LoadConfig(path, pApi->m_config, &error)) {
        // A missing file at the default place just means "no configuration".
        bool bMissing = error.rfind("cannot open", 0) == 0;
        // An explicitly named file that cannot be opened, or any other load error, makes init
        // fail.
        if (bExplicit || !bMissing) {
            SetApiError(nullptr, error);
            return nullptr;
        }
        // Any state the failed load left behind is replaced by defaults.
        pApi->m_config = CMxConfig();
    }
    if (pApi->m_config.m_bFailInitApi) {
        SetApiError(nullptr, kForcedFailure);
        return nullptr;
    }
    // The handle is the context's address, and lookups go through the registry map.
    MX_HANDLE h = pApi.get();
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    r.m_apis[h] = pApi;
    return h;
}

MX_HANDLE MXAPI CL_InitCMSHandle(MX_HANDLE api) {
    std::shared_ptr<CApiContext> pApi = FindApi(api);
    if (!pApi) {
        SetApiError(nullptr, "no API context (CL_InitAPI failed or was not called)");
        return nullptr;
    }
    if (pApi->m_config.m_bFailCmsHandle) {
        // Recorded on the API context, so CL_GetErrorMsg(api) returns it as well as the
        // process-wide text.
        SetApiError(pApi.get(), kForcedFailure);
        return nullptr;
    }
    auto pCms = std::make_shared<CCmsContext>();
    pCms->m_config = pApi->m_config;
    // A session key given in the configuration is used as is, otherwise a random one is made.
    if (pCms->m_config.m_bHasSessionKey)
        pCms->m_sessionKey = pCms->m_config.m_sessionKey;
    else
        MakeRandomSessionKey(pCms->m_sessionKey);

    // The user's credential; without one, signing fails with the reason.
    const CMxConfig& cfg = pCms->m_config;
    std::string error;
    if (cfg.m_strUserCert.empty() || cfg.m_strUserKey.empty())
        pCms->m_strCredentialError = "no user credential configured (user_cert, user_key)";
    else if (!pCms->m_signerCert.LoadFile(cfg.m_strUserCert, &error))
        pCms->m_strCredentialError = "user certificate: " + error;
    else if (!pCms->m_signerKey.LoadFile(cfg.m_strUserKey, &error))
        pCms->m_strCredentialError = "user key: " + error;
    else if (!pCms->m_signerKey.Matches(pCms->m_signerCert)) {
        // Clearing the key makes IsLoaded false, so signing later fails with this mismatch text.
        pCms->m_signerKey = CPrivateKey();
        pCms->m_strCredentialError = "the user key does not belong to the user certificate";
    }

    MX_HANDLE h = pCms.get();
    {
        std::lock_guard<std::mutex> lock(pApi->m_lock);
        // The handle is listed under its API context before it is published, so CL_FinishAPI can
        // find it once it is reachable.
        pApi->m_cmsHandles.push_back(h);
    }
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    r.m_cms[h] = pCms;
    return h;
}

int MXAPI CL_FinishAPI(MX_HANDLE api) {
    std::shared_ptr<CApiContext> pApi = FindApi(api);
    if (!pApi) {
        SetApiError(nullptr, "no API context to finish");
        return 1;
    }
    if (pApi->m_config.m_bFailFinishApi) {
        SetApiError(pApi.get(), kForcedFailure);
        return 1;
    }
    // Finishing the context ends its CMS handles too; a call still running on one keeps its
    // context alive until it returns.
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    // Later calls with these handles fail as unknown, while calls already running keep their
    // shared_ptr.
    for (MX_HANDLE h : pApi->m_cmsHandles) r.m_cms.erase(h);
    r.m_apis.erase(api);
    return 0;
}

const char* MXAPI CL_GetErrorMsg(MX_HANDLE api) {
    std::shared_ptr<CApiContext> pApi = FindApi(api);
    if (pApi) {
        std::lock_guard<std::mutex> lock(pApi->m_lock);
        // The returned pointer refers to the context's string, which the next error on this
        // context overwrites.
        return pApi->m_strError.c_str();
    }
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    return r.m_strLastApiError.c_str();
}

const char* MXAPI CL_GetCMSErrorMsg(MX_HANDLE cms) {
    std::shared_ptr<CCmsContext> pCms = FindCms(cms);
    // A static text, since there is no context to hold one.
    if (!pCms) return "no CMS handle (CL_InitCMSHandle failed or the API was finished)";
    std::lock_guard<std::mutex> lock(pCms->m_lock);
    // The text stays valid until this thread's next failing call on the handle.
    return pCms->m_errors[std::this_thread::get_id()].c_str();
}

int MXAPI CL_Encrypt(MX_HANDLE cms, const char* in, int len, char** out, int* outLen) {
    std::shared_ptr<CCmsContext> pCms = BeginCall(cms, "CL_Encrypt", true, out, outLen);
    if (!pCms || !CheckInput(*pCms, in, len)) return 1;
    // Lengths within 16 of INT_MAX are refused before the encrypted length is computed.
    if (len > INT_MAX - 16) {
        pCms->SetError("input too large");
        return 1;
    }
    // The record is encrypted straight into a buffer sized by EncryptedRecordLength, and that size
    // becomes outLen.
    size_t cipherLen = EncryptedRecordLength((size_t)len);
    char* buf = AllocateBuffer(cipherLen);
    if (!buf) {
        pCms->SetError("out of memory");
        return 1;
    }
    std::string error;
    if (!EncryptRecordTo(pCms->m_sessionKey, in, (size_t)len, (uint8_t*)buf, &error)) {
        ReleaseBuffer(buf);
        pCms->SetError(error);
        return 1;
    }
    *out = buf;
    *outLen = (int)cipherLen;
    return 0;
}

int MXAPI CL_Decrypt(MX_HANDLE cms, const char* in, int len, char** out, int* outLen) {
    std::shared_ptr<CCmsContext> pCms = BeginCall(cms, "CL_Decrypt", true, out, outLen);
    if (!pCms || !CheckInput(*pCms, in, len)) return 1;
    // The buffer is as large as the input, and at least 1 byte so an empty input still allocates.
    // DecryptRecordTo reports how much plaintext it wrote.
    char* buf = AllocateBuffer(len > 0 ? (size_t)len : 1);
    if (!buf) {
        pCms->SetError("out of memory");
        return 1;
    }
    size_t plainLen = 0;
    std::string error;
    if (!DecryptRecordTo(pCms->m_sessionKey, in, (size_t)len, (uint8_t*)buf, &plainLen, &error)) {
        ReleaseBuffer(buf);
        pCms->SetError(error);
        return 1;
    }
    *out = buf;
    *outLen = (int)plainLen;
    return 0;
}

int MXAPI CL_PutRecipientKmCert(MX_HANDLE cms, const char* certText, int len) {
    std::shared_ptr<CCmsContext> pCms = BeginCall(cms, "CL_PutRecipientKmCert", false, nullptr, nullptr);
    if (!pCms) return 1;
    // Unlike CheckInput, a zero length is refused here.
    if (!certText || len <= 0) {
        pCms->SetError("no certificate text");
        return 1;
    }
    auto pCert = std::make_shared<CCertificate>();
    std::string error;
    if (!pCert->LoadText(certText, (size_t)len, &error)) {
        pCms->SetError(error);
        return 1;
    }
    std::lock_guard<std::mutex> lock(pCms->m_lock);
    // This replaces any earlier recipient, and an envelope call that already copied the old one
    // keeps using it.
    pCms->m_pRecipient = pCert;
    return 0;
}

int MXAPI CL_Envelop(MX_HANDLE cms, const char* data, int len, char** out, int* outLen) {
    std::shared_ptr<CCmsContext> pCms = BeginCall(cms, "CL_Envelop", true, out, outLen);
    if (!pCms || !CheckInput(*pCms, data, len)) return 1;
    std::shared_ptr<const CCertificate> pRecipient;
    {
        std::lock_guard<std::mutex> lock(pCms->m_lock);
        // The pointer is copied under the lock and used after it is released.
        pRecipient = pCms->m_pRecipient;
    }
    if (!pRecipient) {
        pCms->SetError("no recipient certificate (CL_PutRecipientKmCert)");
        return 1;
    }
    CBytes envelope;
    std::string error;
    if (!MakeEnvelope(*pRecipient, pCms->m_sessionKey, data, (size_t)len, envelope, &error)) {
        pCms->SetError(error);
        return 1;
    }
    return Deliver(*pCms, envelope, out, outLen);
}

int MXAPI CL_Sign(MX_HANDLE cms, const char* data, int len, char** out, int* outLen, int options) {
    // Options are checked before BeginCall, so this failure does not count toward forced failures,
    // and the error is set only for a known handle.
    if (options != 0) {
        ClearOut(out, outLen);
        if (auto pCms = FindCms(cms)) pCms->SetError("unknown signing option");
        return 1;
    }
    return SignCommon(cms, "CL_Sign", data, len, out, outLen, false, nullptr);
}

int MXAPI CLW_Sign(MX_HANDLE cms, const char* text, int len, char** out, int* outLen, char** signerCertOut, int options,
                   int reserved1, int reserved2) {
    (void)reserved1;
    (void)reserved2;
    if (signerCertOut) *signerCertOut = nullptr;
    // Only the exact CLW_SIGN_UTF16LE option, together with a place for the signer certificate,
    // goes on to signing.
    if ((unsigned)options != (unsigned)CLW_SIGN_UTF16LE || !signerCertOut) {
        ClearOut(out, outLen);
        if (auto pCms = FindCms(cms))
            pCms->SetError(signerCertOut ? "unknown signing option" : "no place for the signer certificate");
        return 1;
    }
    return SignCommon(cms, "CLW_Sign", text, len, out, outLen, true, signerCertOut);
}

int MXAPI CL_Verify(MX_HANDLE cms, const char* signedData, int len, char** contentOut, int* contentLen, int options) {
    std::shared_ptr<CCmsContext> pCms = BeginCall(cms, "CL_Verify", true, contentOut, contentLen);
    if (!pCms || !CheckInput(*pCms, signedData, len)) return 1;
    // Unlike CL_Sign, options are checked after BeginCall, so a call with bad options still counts
    // toward forced failures.
    if (options != 0) {
        pCms->SetError("unknown verification option");
        return 1;
    }
    CBytes content;
    std::string error;
    if (!VerifySignedData(signedData, (size_t)len, content, &error)) {
        pCms->SetError(error);
        return 1;
    }
    return Deliver(*pCms, content, contentOut, contentLen);
}

int MXAPI CL_Free(void* buffer) {
    // Freeing null succeeds and does nothing.
    if (!buffer) return 0;
    // A buffer that ReleaseBuffer does not accept gives 1.
    return ReleaseBuffer(buffer) ? 0 : 1;
}

// Test aid: the buffer count reported by LiveBufferCount.
int MXAPI MXT_LiveBuffers(void) { return (int)LiveBufferCount(); }

int MXAPI MXT_StrayFrees(void) { return (int)StrayReleaseCount(); }

const char* MXAPI MXT_InitAppId(void) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    // Null when the last CL_InitAPI received a null id, which tells it apart from an empty one.
    // The text changes with the next CL_InitAPI.
    return r.m_bInitAppId ? r.m_strInitAppId.c_str() : nullptr;
}

const char* MXAPI MXT_InitOptions(void) {
    CRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.m_lock);
    return r.m_bInitOptions ? r.m_strInitOptions.c_str() : nullptr;
}

}  // extern "C"
