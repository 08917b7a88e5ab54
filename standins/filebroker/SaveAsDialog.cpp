#include "SaveAsDialog.h"

#include "framework/Owners.h"

#include <commdlg.h>
#include <objbase.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// "<ext> 파일 (*.<ext>)" and "모든 파일 (*.*)", as the NUL-separated filter list.
std::string BuildFilter(const std::string& strExt) {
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

bool ShowDialog(HWND hwndOwner, const std::string& strName, const std::string& strExt, std::string* pstrPath,
                std::string* pstrFileName) {
    char szFile[MAX_PATH] = {};
    if (strName.size() >= sizeof(szFile)) return false;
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
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&ofn)) return false;
    if (ofn.nFileOffset == 0 || ofn.nFileOffset >= lstrlenA(szFile)) return false;
    *pstrPath = szFile;
    *pstrFileName = szFile + ofn.nFileOffset;
    return true;
}

// One Save As dialog asked for by a client call, answered by the dialog thread.
struct CSaveAsRequest {
    HWND hwndOwner;
    const std::string& strName;
    const std::string& strExt;
    std::string* pstrPath;
    std::string* pstrFileName;
    bool bChosen = false;
    bool bDone = false;
};

// The one thread that shows the broker's Save As dialogs, one after the other, for the life of
// the process. It is a single-threaded apartment, as the shell parts of the dialog expect, and
// it stays the same apartment on purpose: the dialog's folder view exports a drop target, which
// opens an RPC endpoint for its apartment that Wine never closes, and Wine's RPC server stops
// listening for good (with the call that is waiting for the dialog still open, so the broker
// hangs) once it waits on more than 64 endpoints. A new thread per dialog reached that after
// about sixty dialogs.
class CSaveAsDialogThread {
public:
    static CSaveAsDialogThread& Instance() {
        static CSaveAsDialogThread* s_pThread = new CSaveAsDialogThread;  // lives as long as the process
        return *s_pThread;
    }

    // Queues the request and waits until the dialog thread has answered it.
    void Run(CSaveAsRequest& request) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queue.push_back(&request);
        SetEvent(m_hQueued);
        m_answered.wait(lock, [&]() { return request.bDone; });
    }

private:
    CSaveAsDialogThread() : m_hQueued(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        std::thread([this]() { Serve(); }).detach();
    }

    CSaveAsRequest* NextRequest() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_queue.empty()) return nullptr;
        CSaveAsRequest* pRequest = m_queue.front();
        m_queue.pop_front();
        return pRequest;
    }

    void Serve() {
        const CComApartment com(COINIT_APARTMENTTHREADED);
        for (;;) {
            if (CSaveAsRequest* pRequest = NextRequest()) {
                const bool bChosen = ShowDialog(pRequest->hwndOwner, pRequest->strName, pRequest->strExt,
                                                pRequest->pstrPath, pRequest->pstrFileName);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    pRequest->bChosen = bChosen;
                    pRequest->bDone = true;
                }
                m_answered.notify_all();
                continue;
            }
            // Idle: the thread's windows (the apartment's own) keep answering while it waits.
            HANDLE hQueued = m_hQueued;
            if (MsgWaitForMultipleObjects(1, &hQueued, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
        }
    }

    CKernelHandle m_hQueued;  // set when a request was queued
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::deque<CSaveAsRequest*> m_queue;
};

}  // namespace

bool RunSaveAsDialog(HWND hwndOwner, const std::string& strName, const std::string& strExt, std::string* pstrPath,
                     std::string* pstrFileName) {
    CSaveAsRequest request{hwndOwner, strName, strExt, pstrPath, pstrFileName};
    CSaveAsDialogThread::Instance().Run(request);
    return request.bChosen;
}
