// Record encryption and decryption for the transfer workers, with the shared CMS handle.
// On success the output buffer belongs to the caller, who releases it with XF_FreeDLL. On
// failure the module's error text is shown in a box owned by hOwner (the transfer dialog), a
// buffer the module may have returned is released, and *ppOut / *pnOutLen are null / 0.
#pragma once

#include <windows.h>

// A buffer handed out by the security module, released to it when the owner ends.
class CModuleBuffer {
public:
    CModuleBuffer() = default;
    ~CModuleBuffer();
    CModuleBuffer(const CModuleBuffer&) = delete;
    CModuleBuffer& operator=(const CModuleBuffer&) = delete;
    // For the module's out-parameter: releases what is held first.
    char** operator&();
    const char* Get() const { return m_p; }

private:
    char* m_p = nullptr;
};

BOOL DecryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen);
BOOL EncryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen);
