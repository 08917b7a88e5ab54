// Client-side helpers of the file broker tests: creation of the real out-of-process broker,
// owning wrappers for BSTR and VARIANT, byte-array VARIANTs, and a scratch folder per test.
#pragma once

#include "FileBroker.h"
#include "framework/Owners.h"
#include "tests/support/RunPumping.h"

#include <windows.h>

#include <wrl/client.h>

#include <string>
#include <functional>

using Microsoft::WRL::ComPtr;

// The library's own owners, under the names these tests grew up with.
using CComScope = CComApartment;
using CBstr = CBstrText;
using CVariant = CVariantValue;

// A handle VARIANT as the library keeps it: VT_I4 with the value.
void SetHandle(VARIANT* pvar, LONG nValue);
// VT_ARRAY | VT_UI1 holding the bytes (an empty array for an empty text).
void SetBytes(VARIANT* pvar, const std::string& strBytes);
// The bytes of a VT_ARRAY | VT_UI1 VARIANT, or "<not a byte array>".
std::string BytesOf(const VARIANT& var);

// CoCreateInstance of the broker in the local-server context; the HRESULT is returned.
HRESULT CreateBroker(ComPtr<IFileBroker>* ppBroker);

// Whole content of a file, read by the test itself; "<missing>" when it cannot be opened.
std::string ReadWholeFile(const std::wstring& strPath);
bool PathExists(const std::wstring& strPath);
void WriteWholeFile(const std::wstring& strPath, const std::string& strBytes);

// A fresh folder under the temporary folder (or under the given folder, made if missing),
// removed with everything in it at the end.
class CScratchDir {
public:
    explicit CScratchDir(const std::wstring& strBase = std::wstring());
    ~CScratchDir();
    CScratchDir(const CScratchDir&) = delete;
    CScratchDir& operator=(const CScratchDir&) = delete;
    // The folder path with "\" and the name appended.
    std::wstring Path(const std::wstring& strName = std::wstring()) const;

private:
    std::wstring m_strDir;
};

// Opens, writes the pieces one FileWrite each, closes; returns the first HRESULT that is not
// S_OK together with the step ("open", "write N", "close"), or "" when all answered S_OK.
std::string WriteThroughBroker(IFileBroker* pBroker, const std::wstring& strPath, const std::string* pPieces,
                               size_t nPieces);

// "0x80020005" and the like, for messages.
std::string HrText(HRESULT hr);
