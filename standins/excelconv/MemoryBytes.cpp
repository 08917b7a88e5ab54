/*
 * Implements ILockBytes over a growable byte vector with COM reference counting. Structured
 * storage writes through WriteAt and SetSize, which grow the vector through Resize. ReadAt and
 * Stat read the bytes back.
 */
#include "standins/excelconv/MemoryBytes.h"

#include <cstring>
#include <new>

STDMETHODIMP CMemoryBytes::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ILockBytes) {
        *ppv = static_cast<ILockBytes*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMemoryBytes::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_nRefs)); }

STDMETHODIMP_(ULONG) CMemoryBytes::Release() {
    const LONG nRefs = InterlockedDecrement(&m_nRefs);
    // The local count is returned, because the object may already be deleted.
    if (nRefs == 0) delete this;
    return static_cast<ULONG>(nRefs);
}

HRESULT CMemoryBytes::Resize(ULONGLONG nSize) {
    // This check comes before the cast to size_t, so a huge size cannot wrap. An allocation
    // failure is also reported as STG_E_MEDIUMFULL.
    if (nSize > m_bytes.max_size()) return STG_E_MEDIUMFULL;
    try {
        m_bytes.resize(static_cast<size_t>(nSize));  // new bytes are zero
    } catch (const std::bad_alloc&) {
        return STG_E_MEDIUMFULL;
    }
    return S_OK;
}

STDMETHODIMP CMemoryBytes::ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) {
    if (pv == nullptr) return STG_E_INVALIDPOINTER;
    ULONG nRead = 0;
    // A read at or past the end gives 0 bytes with S_OK. A read across the end is short: with 10
    // bytes, offset 8 and cb 5, 2 bytes are read.
    if (offset.QuadPart < m_bytes.size()) {
        const ULONGLONG nAvailable = m_bytes.size() - offset.QuadPart;
        nRead = static_cast<ULONG>(nAvailable < cb ? nAvailable : cb);
        std::memcpy(pv, m_bytes.data() + offset.QuadPart, nRead);
    }
    if (pcbRead != nullptr) *pcbRead = nRead;
    return S_OK;
}

STDMETHODIMP CMemoryBytes::WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* pcbWritten) {
    if (pv == nullptr) return STG_E_INVALIDPOINTER;
    if (pcbWritten != nullptr) *pcbWritten = 0;
    const ULONGLONG nEnd = offset.QuadPart + cb;
    // An end that wraps past the top of ULONGLONG is rejected.
    if (nEnd < offset.QuadPart) return STG_E_MEDIUMFULL;
    // Writing past the end grows the vector, and any gap before the offset is left as zeros.
    if (nEnd > m_bytes.size()) {
        const HRESULT hr = Resize(nEnd);
        if (FAILED(hr)) return hr;
    }
    std::memcpy(m_bytes.data() + offset.QuadPart, pv, cb);
    if (pcbWritten != nullptr) *pcbWritten = cb;
    return S_OK;
}

STDMETHODIMP CMemoryBytes::SetSize(ULARGE_INTEGER cb) { return Resize(cb.QuadPart); }

STDMETHODIMP CMemoryBytes::Stat(STATSTG* pstatstg, DWORD) {
    if (pstatstg == nullptr) return STG_E_INVALIDPOINTER;
    // pwcsName stays null.
    std::memset(pstatstg, 0, sizeof(*pstatstg));  // no name, whatever the flags ask
    pstatstg->type = STGTY_LOCKBYTES;
    pstatstg->cbSize.QuadPart = m_bytes.size();
    return S_OK;
}
