// The workbook file: a compound file whose "Workbook" stream holds the workbook, made in memory
// (CMemoryBytes) with the platform's structured storage.
#pragma once

#include "framework/Owners.h"
#include "standins/excelconv/WorkbookBuilder.h"

#include <string>

// The reason given when the file cannot be made or read back (CP949).
std::string WorkbookFileError(HRESULT hr);

// The finished file in bytesOut (*pnSize bytes); false with the reason (CP949).
bool MakeWorkbookFile(const CWorkbookStream& stream, CComRef<ILockBytes>& bytesOut, ULONGLONG* pnSize,
                      std::string* pError);
