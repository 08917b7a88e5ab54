#include "standins/zip/ZipErrorText.h"

#include "framework/CString.h"

std::string ZipErrorText(const char* pszSentence, unsigned long nCode, const std::string& strPath)
{
    return std::string(pszSentence) + " [" + std::to_string(nCode) + "]\n" + strPath;
}

std::string ZipErrorText(const char* pszSentence, const std::string& strPath)
{
    return std::string(pszSentence) + "\n" + strPath;
}

std::string ClipCp949Text(const std::string& strText, size_t nMaxBytes)
{
    size_t nKept = 0;
    while (nKept < strText.size()) {
        const bool bDouble = IsCp949LeadByte(static_cast<unsigned char>(strText[nKept])) && nKept + 1 < strText.size();
        const size_t nStep = bDouble ? 2 : 1;
        if (nKept + nStep > nMaxBytes)
            break;
        nKept += nStep;
    }
    return strText.substr(0, nKept);
}
