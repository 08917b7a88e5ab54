// The Excel converter, pemuMakeExcelFile.dll: turns a downloaded text file into the Excel file
// the user chose, writing it through the file broker.
#pragma once

#include "framework/CString.h"

// Converts; on failure strError holds the converter's last-error text (possibly empty).
bool ConvertTextToExcel(const CString& strTextPath, const CString& strExcelPath, CString& strError);
