// Native side (tests and tools): the configuration is named by the environment only; code page
// conversion through iconv.
#include "MxConfig.h"
#include "MxPlatform.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace mxshim {

std::string LocateConfigFile(bool* pbExplicit) {
    const char* env = getenv(kConfigEnvVar);
    *pbExplicit = env && *env;
    return *pbExplicit ? std::string(env) : std::string();
}

bool Cp949ToUtf16le(const char* text, size_t len, std::string& out) {
    out.clear();
    if (len == 0) return true;
    iconv_t cd = iconv_open("UTF-16LE", "CP949");
    if (cd == (iconv_t)-1) return false;
    std::vector<char> buf(len * 4 + 4);
    char* in = const_cast<char*>(text);
    size_t inLeft = len;
    char* o = buf.data();
    size_t outLeft = buf.size();
    size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (r == (size_t)-1 || inLeft) return false;
    out.assign(buf.data(), o);
    return true;
}

}  // namespace mxshim
