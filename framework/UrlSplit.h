// URL splitter for the request URLs: gives the server, object and port that the platform's
// splitter gives for http and https URLs. Other schemes are not recognised.
#pragma once

#include "framework/CString.h"

enum class UrlService { Unknown = 0, Http = 3, Https = 0x1002 };

constexpr unsigned short kDefaultHttpPort = 80;
constexpr unsigned short kDefaultHttpsPort = 443;

// Splits "scheme://[user[:password]@]host[:port][/path][?query][#fragment]".
// - The scheme (http or https, any case) and "://" are required.
// - The object is everything from the first "/" after the host; "/" when the URL has no path,
//   and "/" followed by the query when a "?" follows the host directly.
// - Spaces in the path before any "?" or "#" are sent encoded as "%20"; leading and trailing
//   blanks of the whole text are dropped.
// - The port is the scheme's default when none is named; an empty, non-numeric, zero or
//   too-large port, or an empty host, fails.
bool AfxParseURL(const char* pszURL, UrlService& service, CString& strServer, CString& strObject,
                 unsigned short& nPort);
