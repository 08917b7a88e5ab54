/*
 * Implements the broker's class object: it answers only for IUnknown and IClassFactory, makes a
 * new CFileBroker sharing its type info for each CreateInstance, and maps LockServer onto the
 * server-wide count.
 */
#include "BrokerClassFactory.h"

#include "BrokerServer.h"
#include "FileBrokerObject.h"

#include <new>

STDMETHODIMP CBrokerClassFactory::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CBrokerClassFactory::CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (pOuter != nullptr) return CLASS_E_NOAGGREGATION;
    CFileBroker* pBroker = new (std::nothrow) CFileBroker(m_pTypeInfo.Get());
    if (pBroker == nullptr) return E_OUTOFMEMORY;
    // The new object starts with one reference, ours; the caller gets its own from QueryInterface.
    const CComRef<CFileBroker> pOwned(pBroker);
    // On failure *ppv stays null and only pOwned's reference remains, released here.
    return pOwned->QueryInterface(riid, ppv);
}

STDMETHODIMP CBrokerClassFactory::LockServer(BOOL bLock) {
    // Each lock must be matched by an unlock, or the server count stays raised.
    if (bLock)
        ServerAddRef();
    else
        ServerRelease();
    return S_OK;
}
