/*
 * Turns a CWorkbookStream into a compound file held in memory. The head, cells and tail pieces are
 * written in that order into a "Workbook" stream on a new CMemoryBytes, and the storage is then
 * committed. The total size is read back with Stat, and failures are reported as text from
 * WorkbookFileError.
 */
#include "standins/excelconv/CompoundFile.h"

#include "standins/excelconv/MemoryBytes.h"

#include <cstdio>
#include <initializer_list>

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// A short write is reported as STG_E_MEDIUMFULL.
HRESULT WriteAll(IStream* pStream, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return S_OK;
    ULONG nWritten = 0;
    const HRESULT hr = pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &nWritten);
    if (FAILED(hr)) return hr;
    return nWritten == bytes.size() ? S_OK : STG_E_MEDIUMFULL;
}

HRESULT WriteWorkbook(ILockBytes* pBytes, const CWorkbookStream& stream) {
    CComRef<IStorage> storage;
    HRESULT hr = StgCreateDocfileOnILockBytes(pBytes, kCreateMode, 0, &storage);
    if (FAILED(hr)) return hr;
    {
        CComRef<IStream> workbook;
        hr = storage->CreateStream(L"Workbook", kCreateMode, 0, 0, &workbook);
        if (FAILED(hr)) return hr;
        ULARGE_INTEGER size;
        size.QuadPart = stream.Size();
        hr = workbook->SetSize(size);  // one allocation of the sector chain instead of many
        // Once any step fails, including SetSize, the remaining pieces are skipped and that
        // failure is returned.
        for (const std::vector<uint8_t>* pPiece : {&stream.head, &stream.cells, &stream.tail}) {
            if (SUCCEEDED(hr)) hr = WriteAll(workbook, *pPiece);
        }
        if (FAILED(hr)) return hr;
    }
    return storage->Commit(STGC_DEFAULT);
}

}  // namespace

std::string WorkbookFileError(HRESULT hr) {
    char szText[96];
    // The HRESULT is shown as eight hexadecimal digits in brackets.
    std::snprintf(szText, sizeof(szText), "엑셀 파일을 만들지 못했습니다 [0x%08lX]", static_cast<unsigned long>(hr));
    return szText;
}

bool MakeWorkbookFile(const CWorkbookStream& stream, CComRef<ILockBytes>& bytesOut, ULONGLONG* pnSize,
                      std::string* pError) {
    CComRef<ILockBytes> bytes(new CMemoryBytes());
    HRESULT hr = WriteWorkbook(bytes, stream);
    STATSTG stat = {};
    // The size is read after the commit, so it covers the whole file.
    if (SUCCEEDED(hr)) hr = bytes->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(hr)) {
        *pError = WorkbookFileError(hr);
        return false;
    }
    *pnSize = stat.cbSize.QuadPart;
    // bytesOut and *pnSize are set only on success.
    bytesOut = std::move(bytes);
    return true;
}
