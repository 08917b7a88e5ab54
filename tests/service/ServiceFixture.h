#pragma once
// A reference service of its own for each test suite: started (loopback, free ports, TLS, the test
// root, the security module stand-in's key) before the suite's first test and stopped after its
// last. Its data folder is the process's temporary folder, removed with it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <vector>

#include "ServiceProcess.h"
#include "tests/support/service/ServiceLog.h"

class ServiceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override { ASSERT_TRUE(s_service && s_service->m_nHttpPort > 0); }

    static httplib::Client Plain();
    // The requests of this test only: every test uses its own path prefix.
    static std::vector<CRecordedRequest> Log(const std::string& prefix);

    static CServiceProcess* s_service;
    static std::string s_root;  // served by "file="
};
