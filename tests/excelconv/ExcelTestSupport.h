// Helpers of the Excel converter's Wine tests: the DLL loaded as its callers load it, paths in
// the ANSI code page, and the independent reader that tells what is in a workbook.
#pragma once

#include "pemuMakeExcelFile.h"
#include "tests/broker/BrokerClient.h"

#include <gtest/gtest.h>

#include <string>

// pemuMakeExcelFile.dll from the program's folder, with its two exports looked up by name.
class CExcelConverter {
public:
    CExcelConverter();
    ~CExcelConverter();
    CExcelConverter(const CExcelConverter&) = delete;
    CExcelConverter& operator=(const CExcelConverter&) = delete;

    bool IsLoaded() const { return m_pfnConvert != nullptr && m_pfnLastError != nullptr; }
    int Convert(IUnknown* pBroker, const std::string& strTextPath, const std::string& strExcelPath) const {
        return m_pfnConvert(pBroker, strTextPath.c_str(), strExcelPath.c_str());
    }
    // ME_GetLastError into a 256-byte buffer.
    std::string LastError() const;
    void LastErrorInto(char* pszBuffer) const { m_pfnLastError(pszBuffer); }

private:
    HMODULE m_hModule;
    ConvertToExcelFileProc m_pfnConvert = nullptr;
    MeGetLastErrorProc m_pfnLastError = nullptr;
};

// The path in the ANSI code page (949), as the library passes paths.
std::string Ansi(const std::wstring& strPath);

// What the reader (tests/excelconv/read_workbook.py on Debian's xlrd) sees in the workbook, in
// its line format, UTF-8. Waits for the reader's answer.
std::string ReadWorkbook(const std::wstring& strPath);

// COM in the multithreaded apartment (as the library's callers are), the real broker, a
// scratch folder and the converter.
class ExcelConverterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(m_com.Result()));
        ASSERT_EQ(CreateBroker(&m_broker), S_OK);
        ASSERT_TRUE(m_converter.IsLoaded());
    }

    CComApartment m_com{COINIT_MULTITHREADED};
    ComPtr<IFileBroker> m_broker;
    CScratchDir m_dir;
    CExcelConverter m_converter;
};
