// One conversion: the text file read, turned into a workbook, written through the broker.
#pragma once

#include <unknwn.h>

#include <string>

// True when the workbook is at pszExcelPath; false with the reason (CP949, not yet clipped).
bool ConvertTextToExcel(IUnknown* pBroker, const char* pszTextPath, const char* pszExcelPath, std::string* pError);
