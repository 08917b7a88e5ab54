// The diagnostic trace for host developers: off unless the environment variable VARNEX_TRACE
// names a file, to which each transfer appends one line per step (URL without its query, status,
// the service's headers, lengths, record and block counts, broker calls, elapsed time, the
// outcome and the box shown). It never holds keys, certificates, plaintext or ciphertext, and a
// trace that cannot be written changes nothing: every failure to write is ignored.
#pragma once

#include <windows.h>

#include "framework/CString.h"

class CTransferTrace {
public:
    // kind: "download" or "upload"; the file is taken from the environment now.
    explicit CTransferTrace(const char* pszKind);

    bool Enabled() const { return !m_strPath.IsEmpty(); }
    // Appends one line: time, milliseconds since the transfer began, the kind and the text.
    void Line(const char* pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

private:
    CString m_strPath;
    const char* m_pszKind;
    DWORD m_dwStart;
};
