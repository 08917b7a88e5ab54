#include "SaveAsDialog.h"

#include <commdlg.h>
#include <objbase.h>

#include <thread>

namespace {

// "<ext> 파일 (*.<ext>)" and "모든 파일 (*.*)", as the NUL-separated filter list.
std::string BuildFilter(const std::string& strExt)
{
    std::string strFilter;
    if (!strExt.empty()) {
        const std::string strPattern = "*." + strExt;
        strFilter += strExt + " 파일 (" + strPattern + ")";
        strFilter += '\0';
        strFilter += strPattern;
        strFilter += '\0';
    }
    strFilter += "모든 파일 (*.*)";
    strFilter += '\0';
    strFilter += "*.*";
    strFilter += '\0';
    return strFilter;  // the final NUL of the list is the string's own terminator
}

bool ShowDialog(HWND hwndOwner, const std::string& strName, const std::string& strExt,
                std::string* pstrPath, std::string* pstrFileName)
{
    char szFile[MAX_PATH] = {};
    if (strName.size() >= sizeof(szFile))
        return false;
    strName.copy(szFile, strName.size());
    const std::string strFilter = BuildFilter(strExt);

    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = hwndOwner;
    ofn.lpstrFilter = strFilter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    ofn.lpstrDefExt = strExt.empty() ? nullptr : strExt.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&ofn))
        return false;
    if (ofn.nFileOffset == 0 || ofn.nFileOffset >= lstrlenA(szFile))
        return false;
    *pstrPath = szFile;
    *pstrFileName = szFile + ofn.nFileOffset;
    return true;
}

}  // namespace

bool RunSaveAsDialog(HWND hwndOwner, const std::string& strName, const std::string& strExt,
                     std::string* pstrPath, std::string* pstrFileName)
{
    bool bChosen = false;
    std::thread dialogThread([&]() {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        bChosen = ShowDialog(hwndOwner, strName, strExt, pstrPath, pstrFileName);
        if (SUCCEEDED(hr))
            CoUninitialize();
    });
    dialogThread.join();
    return bChosen;
}
