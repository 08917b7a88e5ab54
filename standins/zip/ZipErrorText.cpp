/*
 * Builds error texts by plain concatenation: code 5 gives the sentence, " [5]", a line break, then
 * the path.
 */
#include "standins/zip/ZipErrorText.h"

std::string ZipErrorText(const char* pszSentence, unsigned long nCode, const std::string& strPath) {
    return std::string(pszSentence) + " [" + std::to_string(nCode) + "]\n" + strPath;
}

std::string ZipErrorText(const char* pszSentence, const std::string& strPath) {
    return std::string(pszSentence) + "\n" + strPath;
}
