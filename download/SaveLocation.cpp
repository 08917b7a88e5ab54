// Where a download goes, by the caller's save mode: the broker's Save As dialog (0), a folder
// picker (1), the library's work folder (11), or the folder of the previous download (any other
// value). A name saved under an Excel extension lands as text in the work folder and is
// converted by the entry point afterwards.
#include "download/HttpFileDownloadDlg.h"
#include "framework/Resources.h"
#include "platform/PlatformUtils.h"
#include "resources/resource.h"

namespace {

constexpr int kSaveModeDialog = 0;
constexpr int kSaveModePicker = 1;
constexpr int kSaveModeWorkFolder = 11;

// The last nCount characters of text, upper-cased; empty when the text is not longer.
CString UpperTail(const CString& text, int nCount) {
    if (text.GetLength() <= nCount) return CString();
    CString tail = text.Right(nCount);
    tail.MakeUpper();
    return tail;
}

}  // namespace

BOOL CHttpFileDownloadDlg::ChooseSaveLocation() {
    CString defaultName = m_strFileName, defaultExt;
    if (UpperTail(m_strFileName, 4) == ".XLS") {
        defaultExt = "xls";
        defaultName = m_strFileName.Left(m_strFileName.GetLength() - 4);
    }
    ::SetFocus(m_hWnd);

    switch (m_nSaveMode) {
        case kSaveModeDialog: {
            CString chosenPath, chosenName;
            if (!BrokerSaveAsDialog(defaultName, defaultExt, &chosenPath, &chosenName)) return FALSE;
            m_strSavePath = chosenPath;
            m_strFileName = chosenName;
            m_strSaveDir = m_strSavePath.Left(m_strSavePath.GetLength() - m_strFileName.GetLength());
            m_bExcel = UpperTail(chosenName, 3) == "XLS";
            if (m_bExcel) {
                m_strExcelPath = m_strSavePath;
                const CString workDir = GetWorkTempDir();
                m_strSavePath = workDir + m_strFileName;
                BrokerCreateDirectories(workDir);
            }
            break;
        }
        case kSaveModePicker: {
            CreateDirectoryTree(m_strInitDir);
            const CString folder = BrowseForFolder(m_hWnd, m_strInitDir, "저장할 폴더 선택");
            if (folder.IsEmpty()) return FALSE;
            m_strSavePath = folder + "\\" + m_strFileName;
            m_strSaveDir = folder + "\\";
            m_strLastDir = m_strSaveDir;
            m_bExcel = FALSE;
            break;
        }
        case kSaveModeWorkFolder: {
            const CString workDir = GetWorkTempDir();
            BrokerCreateDirectories(workDir);
            m_strSavePath = workDir + m_strFileName;
            m_bExcel = FALSE;
            break;
        }
        default:
            m_strSaveDir = m_strLastDir;
            m_strSavePath = m_strSaveDir + m_strFileName;
            m_bExcel = FALSE;
            break;
    }

    if (!ParseUrl()) return FALSE;
    if (!BrokerOpenFile(m_strSavePath)) return FALSE;
    m_bOutputCreated = true;

    CString source;
    AfxFormatString2(source, IDS_FROM, m_strFileName, m_strServer);
    m_ctlSourceText.SetWindowText(source);
    m_ctlAnimate.Open(IDR_AVI_WAITING);
    return TRUE;
}
