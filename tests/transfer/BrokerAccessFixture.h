// A host's side of the broker tests: COM on the dialog thread, one real broker, a scratch
// folder, and a transfer dialog whose worker runs the test's body.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tests/broker/BrokerClient.h"
#include "tests/transfer/ProbeTransferDialog.h"

// A path in the ANSI code page, as the library passes it.
inline std::string Narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
    s.resize(size_t(n - 1));
    return s;
}

// The host's side: COM on the dialog thread, one broker, a scratch folder.
class BrokerAccessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_EQ(CreateBroker(&m_broker), S_OK);
    }

    // Runs body on the worker of a transfer dialog that was handed the broker (or none).
    void OnWorker(const std::function<void(CProbeTransferDlg&)>& body, bool withBroker = true) {
        CProbeTransferDlg dlg;
        dlg.m_pBrokerUnk = withBroker ? m_broker.Get() : nullptr;
        dlg.m_body = [&](CProbeTransferDlg& d) {
            body(d);
            d.PostTransferDone(0);
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }

    CComScope m_com{COINIT_MULTITHREADED};
    ComPtr<IFileBroker> m_broker;
    CScratchDir m_dir;
};
