/*
 * Turns the module's configuration text into a CMxConfig. ParseConfigText reads name = value
 * lines: it fills the session key and IV from hex, resolves certificate and key paths against a
 * base folder, and collects the test-failure switches. LoadConfig reads a whole file and passes
 * the file's folder as that base. IsForcedFailure and HandsBackBufferOnFailure then read the name
 * sets filled here, where "*" matches every function.
 */
#include "MxConfig.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace mxshim {

const char kConfigFileName[] = "mxshim.cfg";
const char kConfigEnvVar[] = "MXSHIM_CONFIG";

namespace {

// The cast to unsigned char keeps bytes above 127 valid for isspace. An all-space line comes back
// empty, and the caller skips it.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b])) ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Needs exactly two digits per byte, in either case: "0aFF" with n = 2 gives 0x0A, 0xFF. Any other
// length or character fails, leaving out partly written.
bool ParseHex(const std::string& text, uint8_t* out, size_t n) {
    if (text.size() != n * 2) return false;
    for (size_t i = 0; i < n; ++i) {
        unsigned v = 0;
        for (int j = 0; j < 2; ++j) {
            char c = text[i * 2 + j];
            int d = std::isdigit((unsigned char)c) ? c - '0'
                    : (c >= 'a' && c <= 'f')       ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')       ? c - 'A' + 10
                                                   : -1;
            if (d < 0) return false;
            v = v * 16 + (unsigned)d;
        }
        out[i] = (uint8_t)v;
    }
    return true;
}

bool ParseFlag(const std::string& value, bool& flag) {
    if (value == "1" || value == "yes" || value == "true")
        flag = true;
    else if (value == "0" || value == "no" || value == "false")
        flag = false;
    else
        return false;
    return true;
}

// The appended space flushes the last name. Names add to what the set already holds, so "CL_Sign,,
// CL_Decrypt" yields two entries, and a repeated line only adds more.
void ParseNameList(const std::string& value, std::set<std::string>& names) {
    std::string name;
    for (char c : value + " ") {
        if (c == ' ' || c == ',' || c == '\t') {
            if (!name.empty()) names.insert(name);
            name.clear();
        } else
            name += c;
    }
}

// A leading slash or backslash, or a drive letter such as "C:", counts as absolute.
bool IsAbsolute(const std::string& path) {
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) || (path.size() > 1 && path[1] == ':');
}

// baseDir "cfg" with "user.pem" gives "cfg/user.pem", and a trailing separator on baseDir is not
// doubled. An empty baseDir leaves the path as written.
std::string Resolve(const std::string& baseDir, const std::string& path) {
    if (baseDir.empty() || IsAbsolute(path)) return path;
    char last = baseDir.back();
    return (last == '/' || last == '\\') ? baseDir + path : baseDir + "/" + path;
}

}  // namespace

bool CMxConfig::HandsBackBufferOnFailure(const std::string& function) const {
    return m_bufferFailCalls.count(function) || m_bufferFailCalls.count("*");
}

// A name in fail_call or fail_call_with_buffer, or "*" in either, makes a loud failure, and loud
// wins over silent. A function in both fail_call and fail_call_silent returns true with *pSilent
// false.
bool CMxConfig::IsForcedFailure(const std::string& function, bool* pSilent) const {
    bool bLoud = m_failCalls.count(function) || m_failCalls.count("*") || HandsBackBufferOnFailure(function);
    bool bSilent = m_silentFailCalls.count(function) || m_silentFailCalls.count("*");
    if (pSilent) *pSilent = bSilent && !bLoud;
    return bLoud || bSilent;
}

bool ParseConfigText(const std::string& text, const std::string& baseDir, CMxConfig& config, std::string* pError) {
    // Starts from defaults so that no setting from an earlier parse survives.
    config = CMxConfig();
    bool bKey = false, bIv = false;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (pError) *pError = "configuration line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++lineNo;
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("expected name = value");
        std::string name = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (name == "session_key") {
            if (!ParseHex(value, config.m_sessionKey.m_byKey, 32))
                return fail("session_key must be 64 hexadecimal digits");
            bKey = true;
        } else if (name == "session_iv") {
            if (!ParseHex(value, config.m_sessionKey.m_byIv, 16))
                return fail("session_iv must be 32 hexadecimal digits");
            bIv = true;
        } else if (name == "user_cert")
            config.m_strUserCert = Resolve(baseDir, value);
        else if (name == "user_key")
            config.m_strUserKey = Resolve(baseDir, value);
        else if (name == "fail_init_api") {
            if (!ParseFlag(value, config.m_bFailInitApi)) return fail("fail_init_api must be 0 or 1");
        } else if (name == "fail_cms_handle") {
            if (!ParseFlag(value, config.m_bFailCmsHandle)) return fail("fail_cms_handle must be 0 or 1");
        } else if (name == "fail_finish_api") {
            if (!ParseFlag(value, config.m_bFailFinishApi)) return fail("fail_finish_api must be 0 or 1");
        } else if (name == "fail_call")
            ParseNameList(value, config.m_failCalls);
        else if (name == "fail_call_silent")
            ParseNameList(value, config.m_silentFailCalls);
        else if (name == "fail_call_with_buffer")
            ParseNameList(value, config.m_bufferFailCalls);
        else if (name == "fail_after") {
            // strtol must consume the whole value: "5" passes, while "5x", an empty value and
            // negative numbers fail.
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            if (value.empty() || *end || n < 0) return fail("fail_after must be a number of calls");
            config.m_nFailAfter = n;
        } else
            return fail("unknown setting \"" + name + "\"");
    }
    // The key and IV must both appear or neither does; only then is m_bHasSessionKey set.
    if (bKey != bIv) return fail("session_key and session_iv go together");
    config.m_bHasSessionKey = bKey;
    return true;
}

bool LoadConfig(const std::string& path, CMxConfig& config, std::string* pError) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (pError) *pError = "cannot open configuration file " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string baseDir;
    size_t slash = path.find_last_of("/\\");
    // baseDir keeps the trailing separator, so "conf/mxshim.cfg" gives "conf/". A bare file name
    // gives an empty base.
    if (slash != std::string::npos) baseDir = path.substr(0, slash + 1);
    return ParseConfigText(text.str(), baseDir, config, pError);
}

}  // namespace mxshim
