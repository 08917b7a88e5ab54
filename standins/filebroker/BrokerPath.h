// Which paths the broker accepts from a client.
#pragma once

#include <windows.h>

#include <string>

// Copies an acceptable path out of the BSTR. Refused: a null or empty BSTR, one with an embedded
// NUL (its length and its text disagree), one of MAX_PATH characters or more, and the device and
// raw namespaces ("\\.\", "\\?\", "\??\"), which would let a client reach volumes and devices
// with the broker's rights.
bool AcceptBrokerPath(BSTR bstrPath, std::wstring* pstrPath);
