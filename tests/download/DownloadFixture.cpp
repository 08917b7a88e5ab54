/*
 * Sets up and tears down the download tests' shared host state, and builds the service URLs,
 * served files, dialogs and scratch paths each test uses. SetUp must run first: it creates the
 * broker and the security-module handles that MakeDialog and the dialog rely on, and TearDown
 * releases those handles again. Paths come from the scratch folder as wide strings and are turned
 * into ANSI strings for the dialog.
 */
#include "tests/download/DownloadFixture.h"

#include <fstream>

#include "front/GlobalState.h"
#include "tests/support/TestName.h"

namespace {

std::wstring Wide(const std::string& ansi) {
    // The first call only measures the length. The explicit length leaves the terminator out, so
    // empty input gives n = 0 and an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), int(ansi.size()), &w[0], n);
    return w;
}

std::string Ansi(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

}  // namespace

void DownloadFixture::SetUp() {
    // A fatal assertion in SetUp skips the test body, so tests never run against a missing
    // service.
    ASSERT_FALSE(ServiceHttpUrl().empty()) << "the test runs without the service";
    ASSERT_EQ(CreateBroker(&m_broker), S_OK);
    m_config = std::make_unique<CModuleConfig>();
    m_config->Use();
    // These handles are globals shared with the code under test; TearDown finishes the API and
    // nulls both.
    g_hSecApi = CL_InitAPI("tavel", "");
    g_hCms = CL_InitCMSHandle(g_hSecApi);
    ASSERT_NE(nullptr, g_hCms);
    m_strTestPath = "/dl/" + TestName();
}

void DownloadFixture::TearDown() {
    CL_FinishAPI(g_hSecApi);
    g_hSecApi = g_hCms = nullptr;
}

std::string DownloadFixture::ServeFile(const std::string& strBytes) {
    // The counter is bumped before use, so a test's first file ends in "-1.bin", its second in
    // "-2.bin", and so on.
    const std::string name = "dl-" + TestName() + "-" + std::to_string(++m_nServed) + ".bin";
    // trunc replaces a file of the same name left over from an earlier run.
    std::ofstream out(ServiceRootDir() + "\\" + name, std::ios::binary | std::ios::trunc);
    out.write(strBytes.data(), std::streamsize(strBytes.size()));
    EXPECT_TRUE(out.good()) << name;
    return name;
}

std::string DownloadFixture::Url(const std::string& strQuery) const {
    return ServiceHttpUrl() + m_strTestPath + "?" + strQuery;
}

std::string DownloadFixture::RecordUrl(const std::string& strName, const std::string& strQuery) const {
    // An empty strQuery adds no trailing "&". With name N and "file_length=auto", the URL ends
    // "/dl/<test>?file=N&records=1&file_length=auto".
    return Url("file=" + strName + "&records=1" + (strQuery.empty() ? "" : "&" + strQuery));
}

std::unique_ptr<CTestDownloadDlg> DownloadFixture::MakeDialog(const std::string& strUrl, const char* pszFileName) {
    auto dlg = std::make_unique<CTestDownloadDlg>();
    dlg->m_strURL = strUrl.c_str();
    dlg->m_strFileName = pszFileName;
    dlg->m_nSaveMode = 99;
    dlg->m_nWaitSecs = -1;
    dlg->m_strLastDir = ScratchFolder().c_str();
    dlg->m_pBrokerUnk = m_broker.Get();
    return dlg;
}

// The name is widened, joined to the scratch folder, then narrowed back.
std::string DownloadFixture::ScratchFile(const char* pszName) const { return Ansi(m_dir.Path(Wide(pszName))); }

std::string DownloadFixture::ScratchFolder() const { return Ansi(m_dir.Path()) + "\\"; }

std::string ReadAnsiPath(const std::string& strPath) { return ReadWholeFile(Wide(strPath)); }

bool AnsiPathExists(const std::string& strPath) { return PathExists(Wide(strPath)); }
