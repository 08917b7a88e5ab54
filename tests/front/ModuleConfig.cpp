/*
 * Builds a per-test copy of the bin folder's mxshim.cfg, rewriting relative user_cert and user_key
 * paths under the bin folder and appending the test's extra lines. Each CModuleConfig writes its
 * file in the constructor and deletes it in the destructor, and Use points MXSHIM_CONFIG at it.
 */
#include "tests/front/ModuleConfig.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char kForcedFailureText[] = "forced failure (test aid in the module configuration)";

namespace {

bool IsAbsolutePath(const std::string& path) {
    // A leading slash or backslash, or a colon in second place as in "C:key.pem", counts as
    // absolute.
    return (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() > 1 && path[1] == ':');
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    // Example: " a b\r" gives first 1 and last 3, so substr(1, 3) yields "a b".
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The build's configuration, with relative credential paths taken from the bin folder (the new
// file lives elsewhere).
std::string BuildConfigText() {
    std::istringstream lines(ReadFileBytes(BinDir() + "mxshim.cfg"));
    std::string out, line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string name = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            // Lines without "=" and all other names are copied as read; a rewritten line loses its
            // original spacing.
            if ((name == "user_cert" || name == "user_key") && !IsAbsolutePath(value)) {
                line = name + " = " + BinDir() + value;
            }
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace

std::string BinDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    // With no separator, npos + 1 wraps to 0 and the result is empty.
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

CModuleConfig::CModuleConfig(const std::string& extraLines) {
    static int s_nFile = 0;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    // The process id and the counter keep names apart across processes and across configs of one
    // process.
    m_strPath = std::string(temp) + "vx-front-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++s_nFile) + ".cfg";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // constructor returns.
    std::ofstream(m_strPath, std::ios::binary) << BuildConfigText() << extraLines << "\n";
}

CModuleConfig::~CModuleConfig() { std::remove(m_strPath.c_str()); }

void CModuleConfig::Use() const { _putenv_s("MXSHIM_CONFIG", m_strPath.c_str()); }
