// Helpers shared by the security module tests: a configuration file of the test's own, named to
// the module through its environment variable, and an API context + CMS handle from it.
#pragma once

#include "mxshim.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define MX_TEST_PID _getpid()
#else
#include <unistd.h>
#define MX_TEST_PID getpid()
#endif

inline std::string MxTestFile(const std::string& name) { return "mxtest-" + std::to_string(MX_TEST_PID) + "-" + name; }

inline void MxSetConfigEnv(const std::string& path) {
#ifdef _WIN32
    _putenv_s("MXSHIM_CONFIG", path.c_str());
#else
    if (path.empty())
        unsetenv("MXSHIM_CONFIG");
    else
        setenv("MXSHIM_CONFIG", path.c_str(), 1);
#endif
}

inline std::vector<unsigned char> MxHex(const std::string& hex) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// An API context and CMS handle made from the given configuration text, written to a file of
// the test's own (empty text: an empty configuration, i.e. random keys and no credential).
// bDefault skips the file, so the module finds its configuration on its own.
class CMxSession {
public:
    explicit CMxSession(const std::string& configText, const std::string& name = "cfg", bool bDefault = false) {
        if (!bDefault) {
            m_strPath = MxTestFile(name + ".cfg");
            std::ofstream(m_strPath, std::ios::binary) << configText;
            MxSetConfigEnv(m_strPath);
        } else
            MxSetConfigEnv("");
        m_hApi = CL_InitAPI("tavel", "DbxgcpdQojjbq=ZAVQ$epVxwagctsg=WEULX$fgnSmcjcIfnzuo=RDYC_Y7");
        m_hCms = m_hApi ? CL_InitCMSHandle(m_hApi) : nullptr;
        MxSetConfigEnv("");
    }
    ~CMxSession() {
        if (m_hApi) CL_FinishAPI(m_hApi);
        if (!m_strPath.empty()) std::remove(m_strPath.c_str());
    }
    MX_HANDLE Api() const { return m_hApi; }
    MX_HANDLE Cms() const { return m_hCms; }

private:
    std::string m_strPath;
    MX_HANDLE m_hApi = nullptr;
    MX_HANDLE m_hCms = nullptr;
};

// NIST SP 800-38A F.2.5, CBC-AES256.Encrypt.
const char kKatKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kKatIv[] = "000102030405060708090a0b0c0d0e0f";
const char kKatPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kKatCipher[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"
    "3f461796d6b0d6b2e0c2a72b4d80e644";  // PKCS#7 block, from openssl enc

inline std::string MxKatConfig() { return std::string("session_key = ") + kKatKey + "\nsession_iv = " + kKatIv + "\n"; }
