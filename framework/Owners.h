// Owners of the system resources the library holds: each handle, COM reference, VARIANT, BSTR,
// apartment and critical section belongs to exactly one of these objects and is given back when
// the object ends. Nothing else in the library closes or releases such a resource by hand.
#pragma once

#include <windows.h>
#include <wininet.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>

// A WinINet handle. The dialog thread closes it on cancel while the worker may be about to use
// it, so the handle is swapped out atomically: a reader sees the live handle or null, never one
// that is half closed. WinINet itself makes a call that is blocked on a closed handle fail.
class CInternetHandle {
public:
    CInternetHandle() = default;
    explicit CInternetHandle(HINTERNET h) : m_h(h) {}
    ~CInternetHandle() { Close(); }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;

    CInternetHandle& operator=(HINTERNET h) {
        if (HINTERNET old = m_h.exchange(h)) InternetCloseHandle(old);
        return *this;
    }
    operator HINTERNET() const { return m_h.load(); }
    HINTERNET Get() const { return m_h.load(); }
    void Close() {
        if (HINTERNET old = m_h.exchange(nullptr)) InternetCloseHandle(old);
    }

private:
    std::atomic<HINTERNET> m_h{nullptr};
};

// A kernel handle (thread, event, file). Null and INVALID_HANDLE_VALUE both mean none.
class CKernelHandle {
public:
    CKernelHandle() = default;
    explicit CKernelHandle(HANDLE h) : m_h(h) {}
    ~CKernelHandle() { Close(); }
    CKernelHandle(const CKernelHandle&) = delete;
    CKernelHandle& operator=(const CKernelHandle&) = delete;
    CKernelHandle(CKernelHandle&& other) noexcept : m_h(other.Detach()) {}
    CKernelHandle& operator=(CKernelHandle&& other) noexcept {
        if (this != std::addressof(other)) Reset(other.Detach());
        return *this;
    }

    operator HANDLE() const { return m_h; }
    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h && m_h != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = nullptr) {
        if (IsValid()) CloseHandle(m_h);
        m_h = h;
    }
    void Close() { Reset(); }
    HANDLE Detach() { return std::exchange(m_h, nullptr); }

private:
    HANDLE m_h = nullptr;
};

// One reference to a COM interface.
template <class T>
class CComRef {
public:
    CComRef() = default;
    // Takes over a reference the caller already holds.
    explicit CComRef(T* p) : m_p(p) {}
    // Adds a reference of its own to p.
    static CComRef Share(T* p) {
        if (p) p->AddRef();
        return CComRef(p);
    }
    ~CComRef() { Release(); }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;
    CComRef(CComRef&& other) noexcept : m_p(other.Detach()) {}
    CComRef& operator=(CComRef&& other) noexcept {
        if (this != std::addressof(other)) Attach(other.Detach());
        return *this;
    }

    T* operator->() const { return m_p; }
    operator T*() const { return m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held first.
    T** operator&() {
        Release();
        return &m_p;
    }
    void** OutVoid() {
        Release();
        return reinterpret_cast<void**>(&m_p);
    }
    void Attach(T* p) {
        Release();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    // Hands out one more reference (or null).
    HRESULT CopyTo(T** pp) const {
        if (!pp) return E_POINTER;
        if ((*pp = m_p)) m_p->AddRef();
        return S_OK;
    }
    void Release() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }

private:
    T* m_p = nullptr;
};

// A VARIANT cleared when it ends. It is a VARIANT, so its address is a VARIANT*.
class CVariantValue : public VARIANT {
public:
    CVariantValue() { VariantInit(this); }
    ~CVariantValue() { VariantClear(this); }
    CVariantValue(const CVariantValue&) = delete;
    CVariantValue& operator=(const CVariantValue&) = delete;
    void Clear() { VariantClear(this); }
};

// A BSTR freed when it ends.
class CBstrText {
public:
    CBstrText() = default;
    explicit CBstrText(LPCWSTR psz, UINT nLength) : m_b(SysAllocStringLen(psz, nLength)) {}
    explicit CBstrText(LPCWSTR psz) : m_b(SysAllocString(psz)) {}
    explicit CBstrText(const std::wstring& text) : m_b(SysAllocStringLen(text.data(), UINT(text.size()))) {}
    // From ANSI text (the ANSI code page). An allocation failure leaves it null.
    static CBstrText FromAnsi(LPCSTR psz, int nLength) {
        CBstrText text;
        const int n = nLength > 0 ? MultiByteToWideChar(CP_ACP, 0, psz, nLength, nullptr, 0) : 0;
        text.m_b = SysAllocStringLen(nullptr, UINT(n));
        if (text.m_b && n > 0) MultiByteToWideChar(CP_ACP, 0, psz, nLength, text.m_b, n);
        return text;
    }
    ~CBstrText() { SysFreeString(m_b); }
    CBstrText(const CBstrText&) = delete;
    CBstrText& operator=(const CBstrText&) = delete;
    CBstrText(CBstrText&& other) noexcept : m_b(std::exchange(other.m_b, nullptr)) {}
    CBstrText& operator=(CBstrText&& other) noexcept {
        if (this != std::addressof(other)) {
            SysFreeString(m_b);
            m_b = std::exchange(other.m_b, nullptr);
        }
        return *this;
    }
    operator BSTR() const { return m_b; }
    BSTR* operator&() {
        SysFreeString(std::exchange(m_b, nullptr));
        return &m_b;
    }

private:
    BSTR m_b = nullptr;
};

// COM initialised on this thread for the scope (undone only when it succeeded).
class CComApartment {
public:
    explicit CComApartment(DWORD dwModel) : m_hr(CoInitializeEx(nullptr, dwModel)) {}
    ~CComApartment() {
        if (SUCCEEDED(m_hr)) CoUninitialize();
    }
    CComApartment(const CComApartment&) = delete;
    CComApartment& operator=(const CComApartment&) = delete;
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

// A library loaded for the scope, with its functions looked up by name.
class CLoadedLibrary {
public:
    explicit CLoadedLibrary(LPCSTR pszName) : m_h(LoadLibraryA(pszName)) {}
    ~CLoadedLibrary() {
        if (m_h) FreeLibrary(m_h);
    }
    CLoadedLibrary(const CLoadedLibrary&) = delete;
    CLoadedLibrary& operator=(const CLoadedLibrary&) = delete;
    explicit operator bool() const { return m_h != nullptr; }
    // The export as a function of type Fn, or null.
    template <class Fn>
    Fn Function(LPCSTR pszName) const {
        return m_h ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_h, pszName))) : nullptr;
    }

private:
    HMODULE m_h;
};

// Memory the shell or COM handed out with the task allocator.
template <class T>
class CTaskMemory {
public:
    CTaskMemory() = default;
    ~CTaskMemory() { CoTaskMemFree(m_p); }
    CTaskMemory(const CTaskMemory&) = delete;
    CTaskMemory& operator=(const CTaskMemory&) = delete;
    T** operator&() {
        CoTaskMemFree(std::exchange(m_p, nullptr));
        return &m_p;
    }
    T* Get() const { return m_p; }
    void Attach(T* p) {
        CoTaskMemFree(m_p);
        m_p = p;
    }

private:
    T* m_p = nullptr;
};

// A critical section, initialised at construction and deleted with the object.
class CCriticalSectionOwner {
public:
    CCriticalSectionOwner() { InitializeCriticalSection(&m_cs); }
    ~CCriticalSectionOwner() { DeleteCriticalSection(&m_cs); }
    CCriticalSectionOwner(const CCriticalSectionOwner&) = delete;
    CCriticalSectionOwner& operator=(const CCriticalSectionOwner&) = delete;
    void Enter() { EnterCriticalSection(&m_cs); }
    // For a thread that owns windows: while another thread holds the section, the messages other
    // threads send to this one are served. The holder may be sending to this thread's windows
    // (a progress bar) and would otherwise wait for it forever.
    void EnterServingSentMessages() {
        while (!TryEnterCriticalSection(&m_cs)) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        }
    }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

// Holds a critical section for the scope.
class CSectionLock {
public:
    explicit CSectionLock(CCriticalSectionOwner& cs) : m_cs(cs) { m_cs.Enter(); }
    ~CSectionLock() { m_cs.Leave(); }
    CSectionLock(const CSectionLock&) = delete;
    CSectionLock& operator=(const CSectionLock&) = delete;

private:
    CCriticalSectionOwner& m_cs;
};
