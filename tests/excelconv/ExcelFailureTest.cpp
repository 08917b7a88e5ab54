// Conversions that fail: result 0 and the reason from ME_GetLastError, no workbook left behind.
#include "tests/excelconv/ExcelTestSupport.h"

#include <cstring>

namespace {

// Stands between the converter and the real broker and answers one operation itself. The real
// broker refuses a close only for a handle it never gave out, and fails a call only when its
// process is gone, neither of which a test can bring about in the middle of a conversion. Every
// other call, and the refused close itself (so that nothing stays open), goes to the real broker.
class CRefusingBroker : public IFileBroker {
public:
    enum Step { kClose, kWrite };
    CRefusingBroker(IFileBroker* pReal, Step step, HRESULT hr) : m_pReal(pReal), m_step(step), m_hr(hr) {}
    virtual ~CRefusingBroker() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != IID_IFileBroker) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IFileBroker*>(this);
        AddRef();
        return S_OK;
    }
    // Lives on the test's stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    STDMETHODIMP FileClose(VARIANT* pHandle) override {
        const HRESULT hr = m_pReal->FileClose(pHandle);
        return m_step == kClose ? m_hr : hr;
    }
    STDMETHODIMP FileOpen(BSTR bstrPath, VARIANT* pHandle) override { return m_pReal->FileOpen(bstrPath, pHandle); }
    STDMETHODIMP FileDelete(BSTR bstrPath) override { return m_pReal->FileDelete(bstrPath); }
    STDMETHODIMP FileWrite(VARIANT* pHandle, VARIANT* pData, LONG nLength) override {
        // The first piece is written, so the file that has to go away again is not empty.
        if (m_step == kWrite && m_nWrites++ > 0) return m_hr;
        return m_pReal->FileWrite(pHandle, pData, nLength);
    }
    STDMETHODIMP FileSaveDialog(LONG hwndOwner, BSTR bstrName, BSTR bstrExt, VARIANT* pPathOut,
                                VARIANT* pNameOut) override {
        return m_pReal->FileSaveDialog(hwndOwner, bstrName, bstrExt, pPathOut, pNameOut);
    }
    STDMETHODIMP DirCreate(BSTR bstrPath) override { return m_pReal->DirCreate(bstrPath); }

private:
    IFileBroker* m_pReal;
    Step m_step;
    HRESULT m_hr;
    int m_nWrites = 0;
};

using ExcelFailure = ExcelConverterFixture;

// A text whose workbook takes more than one broker write.
std::string SeveralPiecesOfText() {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "줄 " + std::to_string(i) + "\t" + std::to_string(i) + "\r\n";
    return text;
}

}  // namespace

TEST_F(ExcelFailure, EachFailureGivesZeroAndItsReason) {
    enum Broker { kReal, kNone, kCloseRefused, kWriteFails };
    enum PathInText { kNoPath, kTextPath, kExcelPath };
    std::string rows65537;
    for (int i = 0; i < 65537; ++i) rows65537 += "1\n";
    struct Case {
        const char* name;
        bool textExists;
        std::string text;
        std::wstring excel;  // in the scratch folder
        Broker broker;
        std::string reason;
        PathInText path;
    };
    const Case cases[] = {
        {"missing text file", false, "", L"a.xls", kReal, "텍스트 파일을 열 수 없습니다 [2]: ", kTextPath},
        {"open refused", true, "a", L"없는 폴더\\a.xls", kReal,
         "파일 브로커가 엑셀 파일 열기를 거부했습니다: ", kExcelPath},
        // The broker's test aid: it creates a file of this name but refuses every write to it.
        {"write refused", true, "a", L"a.xls.vx-refuse-write", kReal,
         "파일 브로커가 엑셀 파일 쓰기를 거부했습니다: ", kExcelPath},
        {"close refused", true, "a", L"a.xls", kCloseRefused,
         "파일 브로커가 엑셀 파일 닫기를 거부했습니다: ", kExcelPath},
        {"write fails", true, SeveralPiecesOfText(), L"a.xls", kWriteFails,
         "파일 브로커의 엑셀 파일 쓰기가 실패했습니다 [0x80010108]: ", kExcelPath},
        {"too many rows", true, rows65537, L"a.xls", kReal, "텍스트가 65,536줄을 넘어 엑셀 시트에 담을 수 없습니다.",
         kNoPath},
        {"too many columns", true, "a\n" + std::string(256, '\t') + "z", L"a.xls", kReal,
         "2번째 줄의 칸이 256개를 넘어 엑셀 시트에 담을 수 없습니다.", kNoPath},
        {"no broker", true, "a", L"a.xls", kNone, "파일 브로커가 없어 엑셀 파일을 만들 수 없습니다.", kNoPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring textPath = m_dir.Path(L"다운로드.txt");
        const std::wstring excelPath = m_dir.Path(c.excel);
        DeleteFileW(textPath.c_str());
        if (c.textExists) WriteWholeFile(textPath, c.text);

        CRefusingBroker closeRefused(m_broker.Get(), CRefusingBroker::kClose, S_FALSE);
        CRefusingBroker writeFails(m_broker.Get(), CRefusingBroker::kWrite, RPC_E_DISCONNECTED);
        IUnknown* const brokers[] = {m_broker.Get(), nullptr, &closeRefused, &writeFails};

        EXPECT_EQ(m_converter.Convert(brokers[c.broker], Ansi(textPath), Ansi(excelPath)), 0);
        const std::string path = c.path == kTextPath ? Ansi(textPath) : c.path == kExcelPath ? Ansi(excelPath) : "";
        EXPECT_EQ(m_converter.LastError(), c.reason + path);
        EXPECT_FALSE(PathExists(excelPath)) << "no workbook left";
    }

    // A success afterwards leaves no reason behind.
    WriteWholeFile(m_dir.Path(L"ok.txt"), "a\tb");
    ASSERT_EQ(m_converter.Convert(m_broker.Get(), Ansi(m_dir.Path(L"ok.txt")), Ansi(m_dir.Path(L"ok.xls"))), 1);
    EXPECT_EQ(m_converter.LastError(), "");
}

// The reason is cut to 255 bytes for the caller's 256-byte buffer, never inside a character.
TEST_F(ExcelFailure, ReasonFitsTheCallersBuffer) {
    const std::string head = "텍스트 파일을 열 수 없습니다 [2]: ";
    std::wstring name;
    // Align the name so that byte 255 would be the second half of a character.
    if ((head.size() + Ansi(m_dir.Path()).size() + 1) % 2 != 0) name = L"x";
    name += std::wstring(100, L'가') + L".txt";
    const std::wstring textPath = m_dir.Path(name);
    const std::string full = head + Ansi(textPath);
    ASSERT_GT(full.size(), 256u);

    EXPECT_EQ(m_converter.Convert(m_broker.Get(), Ansi(textPath), Ansi(m_dir.Path(L"a.xls"))), 0);
    char buffer[300];
    std::memset(buffer, 0x7F, sizeof(buffer));
    m_converter.LastErrorInto(buffer);
    EXPECT_EQ(std::string(buffer), full.substr(0, 254));
    for (size_t i = 256; i < sizeof(buffer); ++i) ASSERT_EQ(buffer[i], 0x7F) << "written past 256 bytes at " << i;
}
