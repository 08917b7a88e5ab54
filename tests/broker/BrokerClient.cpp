/*
 * Shared helpers for the broker tests. They pack handles and byte data into VARIANTs, create the
 * broker in a local server process, check results by reading files directly, and give each test a
 * scratch directory that is removed with its contents. WriteThroughBroker runs open, writes each
 * piece, then closes, and reports the first failing step as text; an empty string means success.
 */
#include "tests/broker/BrokerClient.h"

#include <cstdio>
#include <cstring>

void SetHandle(VARIANT* pvar, LONG nValue) {
    // Releases whatever the variant held, such as a byte array from SetBytes, before it becomes an
    // integer.
    VariantClear(pvar);
    V_VT(pvar) = VT_I4;
    V_I4(pvar) = nValue;
}

void SetBytes(VARIANT* pvar, const std::string& strBytes) {
    VariantClear(pvar);
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, ULONG(strBytes.size()));
    // An empty string still gets a zero-length array; only the copy is skipped.
    if (!strBytes.empty()) {
        void* pv = nullptr;
        SafeArrayAccessData(psa, &pv);
        std::memcpy(pv, strBytes.data(), strBytes.size());
        SafeArrayUnaccessData(psa);
    }
    V_VT(pvar) = VT_ARRAY | VT_UI1;
    V_ARRAY(pvar) = psa;
}

std::string BytesOf(const VARIANT& var) {
    // Anything other than a one-dimensional byte array yields a marker text, so a comparison with
    // the expected bytes fails visibly.
    if (V_VT(&var) != (VT_ARRAY | VT_UI1) || V_ARRAY(&var) == nullptr || SafeArrayGetDim(V_ARRAY(&var)) != 1)
        return "<not a byte array>";
    SAFEARRAY* psa = V_ARRAY(&var);
    LONG nLower = 0, nUpper = -1;
    SafeArrayGetLBound(psa, 1, &nLower);
    SafeArrayGetUBound(psa, 1, &nUpper);
    void* pv = nullptr;
    SafeArrayAccessData(psa, &pv);
    // Bounds 0 and 7 give 8 bytes. If the bound calls fail, nUpper -1 with nLower 0 gives an empty
    // string.
    std::string strBytes(static_cast<const char*>(pv), size_t(nUpper - nLower + 1));
    SafeArrayUnaccessData(psa);
    return strBytes;
}

HRESULT CreateBroker(ComPtr<IFileBroker>* ppBroker) {
    // ReleaseAndGetAddressOf drops any broker already held before CoCreateInstance fills the
    // pointer.
    return CoCreateInstance(CLSID_FileBroker, nullptr, CLSCTX_LOCAL_SERVER, IID_IFileBroker,
                            reinterpret_cast<void**>(ppBroker->ReleaseAndGetAddressOf()));
}

std::string ReadWholeFile(const std::wstring& strPath) {
    // Sharing read, write and delete keeps the open from being refused while another handle to the
    // file is open.
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    // A distinct marker, so a missing file never compares equal to an empty one.
    if (hFile == INVALID_HANDLE_VALUE) return "<missing>";
    std::string strBytes;
    char buffer[65536];
    DWORD dwRead = 0;
    while (ReadFile(hFile, buffer, sizeof(buffer), &dwRead, nullptr) && dwRead > 0) strBytes.append(buffer, dwRead);
    CloseHandle(hFile);
    return strBytes;
}

bool PathExists(const std::wstring& strPath) { return GetFileAttributesW(strPath.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteWholeFile(const std::wstring& strPath, const std::string& strBytes) {
    HANDLE hFile = CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD dwWritten = 0;
    WriteFile(hFile, strBytes.data(), DWORD(strBytes.size()), &dwWritten, nullptr);
    CloseHandle(hFile);
}

namespace {

void RemoveTree(const std::wstring& strDir) {
    WIN32_FIND_DATAW data;
    HANDLE hFind = FindFirstFileW((strDir + L"\\*").c_str(), &data);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring strName = data.cFileName;
            if (strName == L"." || strName == L"..") continue;
            const std::wstring strPath = strDir + L"\\" + strName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(strPath);
            else
                DeleteFileW(strPath.c_str());
        } while (FindNextFileW(hFind, &data));
        FindClose(hFind);
    }
    // Runs after the contents are deleted, since RemoveDirectoryW removes only an empty directory.
    RemoveDirectoryW(strDir.c_str());
}

}  // namespace

CScratchDir::CScratchDir(const std::wstring& strBase) {
    wchar_t szParent[MAX_PATH] = {};
    if (strBase.empty()) {
        GetTempPathW(MAX_PATH, szParent);
    } else {
        CreateDirectoryW(strBase.c_str(), nullptr);
        // The parent ends in a backslash either way, as GetTempPathW's result does.
        swprintf(szParent, MAX_PATH, L"%ls\\", strBase.c_str());
    }
    static LONG s_nNext = 0;
    wchar_t szName[64];
    // Process id, tick count and a process-wide counter incremented atomically keep apart two
    // directories made in the same tick.
    swprintf(szName, 64, L"broker-test-%lu-%lu-%ld", GetCurrentProcessId(), GetTickCount(),
             InterlockedIncrement(&s_nNext));
    m_strDir = std::wstring(szParent) + szName;
    CreateDirectoryW(m_strDir.c_str(), nullptr);
}

CScratchDir::~CScratchDir() { RemoveTree(m_strDir); }

std::wstring CScratchDir::Path(const std::wstring& strName) const {
    return strName.empty() ? m_strDir : m_strDir + L"\\" + strName;
}

std::string WriteThroughBroker(IFileBroker* pBroker, const std::wstring& strPath, const std::string* pPieces,
                               size_t nPieces) {
    CVariant varHandle;
    SetHandle(&varHandle, 0);
    HRESULT hr = pBroker->FileOpen(CBstr(strPath), &varHandle);
    if (hr != S_OK) return "open: " + HrText(hr);
    for (size_t i = 0; i < nPieces; ++i) {
        CVariant varData;
        SetBytes(&varData, pPieces[i]);
        hr = pBroker->FileWrite(&varHandle, &varData, LONG(pPieces[i].size()));
        if (hr != S_OK) return "write " + std::to_string(i) + ": " + HrText(hr);
    }
    hr = pBroker->FileClose(&varHandle);
    if (hr != S_OK) return "close: " + HrText(hr);
    // A successful FileClose must also have set the caller's handle to -1.
    if (V_VT(&varHandle) != VT_I4 || V_I4(&varHandle) != -1)
        return "close left the handle at " + std::to_string(V_I4(&varHandle));
    return std::string();
}

std::string HrText(HRESULT hr) {
    char sz[16];
    // Eight hex digits after 0x: S_FALSE gives "0x00000001", which fits the 16-byte buffer with
    // its terminator.
    std::snprintf(sz, sizeof(sz), "0x%08lX", static_cast<unsigned long>(hr));
    return sz;
}
