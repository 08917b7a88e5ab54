// The security module configuration of a test: the build's own (bin\mxshim.cfg: session key and
// user credential) with its credential paths made absolute, plus the test's extra lines (the
// module's test-aid switches), in a file of this test process.
#pragma once

#include <string>

class CModuleConfig {
public:
    explicit CModuleConfig(const std::string& extraLines = "");
    ~CModuleConfig();
    CModuleConfig(const CModuleConfig&) = delete;
    CModuleConfig& operator=(const CModuleConfig&) = delete;

    const std::string& Path() const { return m_strPath; }
    // Names this file to the module (MXSHIM_CONFIG) for the next API context it starts.
    void Use() const;

private:
    std::string m_strPath;
};

// Folder of the test program (the build's bin folder), with a trailing backslash.
std::string BinDir();
// Whole content of a file, or empty.
std::string ReadFileBytes(const std::string& path);

// Texts of the security module stand-in for its test-aid failures and missing handles.
extern const char kForcedFailureText[];
