// Texts of the diagnostic trace that need no system. Platform-neutral.
#pragma once

#include <string>

// The URL without its query and fragment: a query may carry the host's tokens, which have no
// place in a log file.
std::string UrlWithoutQuery(const std::string& url);
// A header value as the trace shows it: at most 255 bytes, control bytes written as \xNN.
std::string TraceSafeText(const std::string& text);
