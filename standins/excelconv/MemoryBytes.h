// The byte array under the compound file: memory whose every byte is written before it is read.
//
// The platform's HGLOBAL byte array grows without clearing, and the structured storage reads
// directory entries of a new sector before it has written them; leftovers of earlier heap use
// (an earlier workbook's entries, or garbage) then end up in the file as orphaned entries and
// take the real stream's place. Here growth is zero-filled, so every file comes out the same.
#pragma once

#include <objbase.h>

#include <cstdint>
#include <vector>

class CMemoryBytes : public ILockBytes {
public:
    CMemoryBytes() = default;
    virtual ~CMemoryBytes() = default;
    CMemoryBytes(const CMemoryBytes&) = delete;
    CMemoryBytes& operator=(const CMemoryBytes&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP ReadAt(ULARGE_INTEGER offset, void* pv, ULONG cb, ULONG* pcbRead) override;
    STDMETHODIMP WriteAt(ULARGE_INTEGER offset, const void* pv, ULONG cb, ULONG* pcbWritten) override;
    STDMETHODIMP Flush() override { return S_OK; }
    STDMETHODIMP SetSize(ULARGE_INTEGER cb) override;
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD grfStatFlag) override;

private:
    // Grows (zero-filled) or shrinks to nSize bytes.
    HRESULT Resize(ULONGLONG nSize);

    LONG m_nRefs = 1;  // the creator's reference
    std::vector<uint8_t> m_bytes;
};
