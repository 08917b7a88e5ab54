// The few things the module asks of its platform.
#pragma once

#include <string>

namespace mxshim {

// Path of the configuration file to read, or empty for none. *pbExplicit is set when the
// path was named by the environment (then a missing file is an error).
std::string LocateConfigFile(bool* pbExplicit);

// CP949 text to UTF-16LE bytes; false when the text is not valid CP949.
bool Cp949ToUtf16le(const char* text, size_t len, std::string& out);

}  // namespace mxshim
