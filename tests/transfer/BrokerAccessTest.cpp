// The transfer dialog's broker operations, from its worker thread, through the real
// out-of-process broker (registered in the prefix by the FileBroker fixture).
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>
#include <commdlg.h>
#include <dlgs.h>

#include <string>

#include "tests/broker/BrokerClient.h"
#include "tests/support/BoxWatcher.h"
#include "tests/transfer/BrokerAccessFixture.h"

using BrokerAccess = BrokerAccessFixture;

// The Hangul file name reaches the broker through Narrow, in the ANSI code page. The 5000 bytes
// are i*7 truncated to char; with an odd step the pattern cycles through all 256 byte values. In
// 1616-byte pieces this makes three full writes and a last one of 5000-4848=152 bytes.
TEST_F(BrokerAccess, WritesAFileInPiecesThatReadsBackByteForByte) {
    const std::string path = Narrow(m_dir.Path(L"받은파일.bin"));
    std::string expected;
    for (int i = 0; i < 5000; ++i) expected += char(i * 7);
    BOOL opened = FALSE, closed = FALSE, writes = TRUE, empty = FALSE;
    LONG handleAfterClose = 0;
    OnWorker([&](CProbeTransferDlg& d) {
        opened = d.BrokerOpenFile(path.c_str());
        // A zero-length write must also succeed.
        empty = d.BrokerWrite("", 0);
        for (size_t at = 0; at < expected.size(); at += 1616) {
            // &= keeps writes TRUE only while every piece succeeds.
            writes &= d.BrokerWrite(expected.data() + at, DWORD(std::min<size_t>(1616, expected.size() - at)));
        }
        closed = d.BrokerCloseFile();
        // This is read inside the worker, after the close: a closed file leaves the handle
        // variable at -1.
        handleAfterClose = d.m_hFileVar.lVal;
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(writes);
    EXPECT_TRUE(closed);
    EXPECT_EQ(handleAfterClose, -1);
    EXPECT_EQ(ReadWholeFile(m_dir.Path(L"받은파일.bin")), expected);
}

TEST_F(BrokerAccess, DeclinedOperationsAreFalse) {
    // Each flag starts at the opposite of its expected value, so a body that never runs fails the
    // test.
    BOOL closeBeforeOpen = TRUE, openRefused = TRUE, removeMissing = TRUE, closeAfterClose = FALSE;
    // The folders under the scratch folder do not exist, so the broker cannot open this file.
    const std::string refused = Narrow(m_dir.Path(L"no\\such\\folder\\f.txt"));
    const std::string missing = Narrow(m_dir.Path(L"missing.txt"));
    OnWorker([&](CProbeTransferDlg& d) {
        closeBeforeOpen = d.BrokerCloseFile();  // handle 0 is not a file of the broker
        openRefused = d.BrokerOpenFile(refused.c_str());
        removeMissing = d.BrokerRemoveFile(missing.c_str());
        d.m_hFileVar.lVal = -1;
        closeAfterClose = d.BrokerCloseFile();  // -1: no file, no call
    });
    EXPECT_FALSE(closeBeforeOpen);
    EXPECT_FALSE(openRefused);
    EXPECT_FALSE(removeMissing);
    EXPECT_TRUE(closeAfterClose);
}

TEST_F(BrokerAccess, DiscardClosesAndRemovesAPartlyWrittenFile) {
    const std::wstring wpath = m_dir.Path(L"partial.txt");
    OnWorker([&](CProbeTransferDlg& d) {
        const CString path = Narrow(wpath).c_str();
        d.BrokerOpenFile(path);
        d.BrokerWrite("half", 4);
        d.BrokerDiscardFile(path);
    });
    EXPECT_FALSE(PathExists(wpath));
}

// The path ends in a backslash, and both a and a\b must be created.
TEST_F(BrokerAccess, CreatesEachMissingFolderOutermostFirst) {
    const std::wstring a = m_dir.Path(L"a"), b = m_dir.Path(L"a\\b");
    BOOL created = FALSE, again = FALSE, existingWithoutBroker = FALSE, missingWithoutBroker = TRUE;
    OnWorker([&](CProbeTransferDlg& d) { created = d.BrokerCreateDirectories((Narrow(b) + "\\").c_str()); });
    EXPECT_TRUE(created);
    EXPECT_TRUE(PathExists(a));
    EXPECT_TRUE(PathExists(b));
    // A second call on folders that all exist still returns TRUE.
    OnWorker([&](CProbeTransferDlg& d) { again = d.BrokerCreateDirectories(Narrow(b).c_str()); });
    EXPECT_TRUE(again);
    // All folders there: nothing is asked of the broker, so it is not even needed.
    OnWorker(
        [&](CProbeTransferDlg& d) {
            existingWithoutBroker = d.BrokerCreateDirectories(Narrow(b).c_str());
            // Without a broker, a missing folder gives FALSE and is not created.
            missingWithoutBroker = d.BrokerCreateDirectories(Narrow(m_dir.Path(L"c")).c_str());
        },
        false);
    EXPECT_TRUE(existingWithoutBroker);
    EXPECT_FALSE(missingWithoutBroker);
    EXPECT_FALSE(PathExists(m_dir.Path(L"c")));
}

TEST_F(BrokerAccess, WithoutABrokerEveryOperationFails) {
    BoxWatcher watcher;
    // All six results start TRUE, so each call must turn its own result to FALSE.
    BOOL results[6] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    CString first("kept"), second("kept");
    OnWorker(
        [&](CProbeTransferDlg& d) {
            EXPECT_EQ(d.m_pBroker, nullptr);
            results[0] = d.BrokerOpenFile("C:\\x.txt");
            results[1] = d.BrokerCloseFile();
            results[2] = d.BrokerRemoveFile("C:\\x.txt");
            results[3] = d.BrokerWrite("x", 1);
            results[4] = d.BrokerSaveAsDialog("a", "txt", &first, &second);
            d.BrokerDiscardFile("C:\\x.txt");
            d.m_hFileVar.lVal = -1;
            results[5] = d.BrokerWrite("x", 1);  // no open file: says so
        },
        false);
    for (BOOL r : results) EXPECT_FALSE(r);
    EXPECT_EQ(first, "kept");
    const auto boxes = watcher.Boxes();
    // Across all the calls, the discard included, exactly one box may appear, and its text names
    // the -1 handle.
    ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
    EXPECT_EQ(boxes[0].text, L"m_hFileVar.lVal is INVALID_HANDLE_VALUE");
}

TEST_F(BrokerAccess, SaveAsDialogGivesTheChosenPathAndNameOrFalse) {
    const std::wstring typed = m_dir.Path(L"보고서");
    for (const bool confirm : {true, false}) {
        BoxWatcher watcher;
        // The filter picks only the broker's dialog, so the handler never acts on the transfer
        // dialog itself.
        watcher.OnWindow(
            [](const WatchedWindow& w) {
                // The broker's dialog: another process's, owned by our transfer dialog.
                DWORD ownerProcess = 0;
                if (w.owner) GetWindowThreadProcessId(w.owner, &ownerProcess);
                return w.className == L"#32770" && w.processId != GetCurrentProcessId() &&
                       ownerProcess == GetCurrentProcessId();
            },
            [&](HWND dialog) {
                if (confirm) {
                    // The file-name field is the edit inside combo cmb13 when that combo exists,
                    // otherwise edt1. The typed path carries no extension.
                    HWND combo = GetDlgItem(dialog, cmb13);
                    HWND field = combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, edt1);
                    SendMessageW(field ? field : combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
                    ClickButton(dialog, IDOK);
                } else {
                    ClickButton(dialog, IDCANCEL);
                }
            },
            true);
        // chosen starts at the opposite of the expected result, so a body that never runs fails.
        BOOL chosen = !confirm;
        CString path("kept"), name("kept");
        OnWorker([&](CProbeTransferDlg& d) { chosen = d.BrokerSaveAsDialog("견적서", "xls", &path, &name); });
        EXPECT_EQ(chosen, confirm ? TRUE : FALSE);
        if (confirm) {
            // The chosen path gains the default extension: the typed "보고서" becomes "보고서.xls", and
            // name is its last part.
            EXPECT_EQ(path.str(), Narrow(typed + L".xls"));
            EXPECT_EQ(name.str(), Narrow(L"보고서.xls"));
        } else {
            // Cancelling leaves both out-parameters as they were.
            EXPECT_EQ(path, "kept");
            EXPECT_EQ(name, "kept");
        }
        // The watcher is made inside the loop, so each pass counts only its own dialog.
        EXPECT_EQ(watcher.Windows().size(), 1u) << watcher.Describe();
    }
}
