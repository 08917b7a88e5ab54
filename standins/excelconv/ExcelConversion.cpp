#include "standins/excelconv/ExcelConversion.h"

#include "standins/excelconv/BrokerOutput.h"
#include "standins/excelconv/CompoundFile.h"
#include "standins/excelconv/TabText.h"
#include "standins/excelconv/TextFileInput.h"
#include "standins/excelconv/WorkbookBuilder.h"

#include <cstdio>

namespace {

constexpr UINT kTextCodePage = 949;

// CP949 cell text to UTF-16. Bytes that are not CP949 become the code page's default character
// rather than failing the whole file.
bool DecodeCp949(std::string_view bytes, std::u16string* pText) {
    const int nBytes = static_cast<int>(bytes.size());
    const int nChars = MultiByteToWideChar(kTextCodePage, 0, bytes.data(), nBytes, nullptr, 0);
    if (nChars <= 0) return false;
    pText->resize(static_cast<size_t>(nChars));
    // char16_t and wchar_t are both UTF-16 code units here.
    return MultiByteToWideChar(kTextCodePage, 0, bytes.data(), nBytes, reinterpret_cast<wchar_t*>(&(*pText)[0]),
                               nChars) == nChars;
}

}  // namespace

bool ConvertTextToExcel(IUnknown* pBroker, const char* pszTextPath, const char* pszExcelPath, std::string* pError) {
    if (pBroker == nullptr) {
        *pError = "파일 브로커가 없어 엑셀 파일을 만들 수 없습니다.";
        return false;
    }
    if (pszTextPath == nullptr || pszExcelPath == nullptr) {
        *pError = "텍스트 파일이나 엑셀 파일의 경로가 없습니다.";
        return false;
    }
    CComRef<IFileBroker> broker;
    const HRESULT hr = pBroker->QueryInterface(IID_IFileBroker, broker.OutVoid());
    if (FAILED(hr)) {
        char szText[96];
        std::snprintf(szText, sizeof(szText), "파일 브로커를 사용할 수 없습니다 [0x%08lX]",
                      static_cast<unsigned long>(hr));
        *pError = szText;
        return false;
    }

    std::string text;
    if (!ReadTextFile(pszTextPath, &text, pError)) return false;

    CWorkbookBuilder builder;
    const CTabTextResult sheet = ReadTabText(text, DecodeCp949, builder);
    if (!sheet.bOk) {
        *pError = sheet.strError;
        return false;
    }
    std::string().swap(text);  // the text is no longer needed while the file is made

    CComRef<ILockBytes> file;
    ULONGLONG nSize = 0;
    {
        const CWorkbookStream stream = builder.Finish(sheet.nRows, sheet.nColumns);
        if (!MakeWorkbookFile(stream, file, &nSize, pError)) return false;
    }
    return WriteThroughBroker(broker, pszExcelPath, file, nSize, pError);
}
