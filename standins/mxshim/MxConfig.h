// The module's configuration file (see README.md for the format). Read by the DLL when an API
// context starts and by the reference service, so both share one session key.
#pragma once

#include "MxRecordCipher.h"

#include <set>
#include <string>

namespace mxshim {

// File name of the configuration beside mxshim.dll.
extern const char kConfigFileName[];
// Environment variable that names another configuration file instead.
extern const char kConfigEnvVar[];

struct CMxConfig {
    bool m_bHasSessionKey = false;
    CSessionKey m_sessionKey;
    std::string m_strUserCert;  // paths, already resolved against the file's folder
    std::string m_strUserKey;

    // Test aids: make the module fail on purpose.
    bool m_bFailInitApi = false;
    bool m_bFailCmsHandle = false;
    bool m_bFailFinishApi = false;
    std::set<std::string> m_failCalls;        // fail with an error text
    std::set<std::string> m_silentFailCalls;  // fail with an empty error text
    std::set<std::string> m_bufferFailCalls;  // fail with an error text after handing back a buffer
    long m_nFailAfter = 0;                    // successful calls allowed before failing

    // True when the function named (e.g. "CL_Decrypt") is listed in any of the three sets.
    bool IsForcedFailure(const std::string& function, bool* pSilent) const;
    // True when its forced failure hands back an output buffer.
    bool HandsBackBufferOnFailure(const std::string& function) const;
};

// Parses configuration text; relative paths are resolved against baseDir (which may be empty).
bool ParseConfigText(const std::string& text, const std::string& baseDir, CMxConfig& config, std::string* pError);

// Reads and parses the file at path.
bool LoadConfig(const std::string& path, CMxConfig& config, std::string* pError);

}  // namespace mxshim
