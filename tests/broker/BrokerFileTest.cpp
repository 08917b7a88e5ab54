// The file operations of the real out-of-process broker: what it writes, what it refuses with
// S_FALSE, what it rejects as a COM error, and that it keeps serving afterwards.
#include "tests/broker/BrokerClient.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets a multithreaded COM apartment, its own broker proxy and a scratch folder. Members
// are destroyed in reverse order, so the scratch folder goes first, then the proxy is released,
// and only then is COM uninitialized.
class BrokerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp checks the apartment before creating the broker; a failed ASSERT here stops the
        // test body from running.
        ASSERT_EQ(S_OK, m_com.Result());
        const HRESULT hr = CreateBroker(&m_pBroker);
        ASSERT_EQ(S_OK, hr) << HrText(hr) << " (is FileBroker.exe registered?)";
    }

    // Opens a file and returns its handle VARIANT's value.
    LONG Open(const std::wstring& strPath) {
        // Seeded with 0, so a broker that does not set the handle makes Open return 0. EXPECT
        // rather than ASSERT keeps the test running and still returns the value.
        CVariant varHandle;
        SetHandle(&varHandle, 0);
        EXPECT_EQ(S_OK, m_pBroker->FileOpen(CBstr(strPath), &varHandle));
        EXPECT_EQ(VT_I4, V_VT(&varHandle));
        return V_I4(&varHandle);
    }

    // The length is passed apart from the bytes so that tests can make the two disagree.
    HRESULT Write(LONG nHandle, const std::string& strBytes, LONG nLength) {
        CVariant varHandle, varData;
        SetHandle(&varHandle, nHandle);
        SetBytes(&varData, strBytes);
        return m_pBroker->FileWrite(&varHandle, &varData, nLength);
    }

    HRESULT Close(LONG nHandle) {
        CVariant varHandle;
        SetHandle(&varHandle, nHandle);
        return m_pBroker->FileClose(&varHandle);
    }

    // Declared before m_pBroker so the apartment exists when the proxy is created and still exists
    // when it is released.
    CComScope m_com{COINIT_MULTITHREADED};
    ComPtr<IFileBroker> m_pBroker;
    CScratchDir m_dir;
};

// Byte i is cSeed + 31*i + i/256, truncated to char. Since 31*256 is a multiple of 256, the i>>8
// term keeps the pattern from repeating every 256 bytes. With seed 'b' (98), i=256 gives 98+7936+1
// = 8035, which is 99, 'c', not 'b' again.
std::string Pattern(size_t nLength, char cSeed) {
    std::string s(nLength, '\0');
    for (size_t i = 0; i < nLength; ++i) s[i] = char(cSeed + i * 31 + (i >> 8));
    return s;
}

TEST_F(BrokerFileTest, WritesPiecesIncludingEmptyOnesAndReadsBackExactly) {
    // Empty pieces, a one-byte piece, a 64 KiB piece and NUL, CR, LF and 0xFF bytes check that
    // nothing is dropped, merged or converted on the way.
    const std::string pieces[] = {"",
                                  Pattern(1, 'a'),
                                  Pattern(1600, 'b'),
                                  "",
                                  Pattern(65536, 'c'),
                                  std::string("\0\r\n\xFF", 4),
                                  Pattern(7, 'd')};
    const std::wstring strPath = m_dir.Path(L"pieces.bin");
    ASSERT_EQ("", WriteThroughBroker(m_pBroker.Get(), strPath, pieces, std::size(pieces)));

    std::string strExpected;
    for (const std::string& piece : pieces) strExpected += piece;
    // Compared with == so that a mismatch reports one line rather than printing both large
    // strings.
    EXPECT_TRUE(ReadWholeFile(strPath) == strExpected) << "file differs from what was written";
}

TEST_F(BrokerFileTest, OpenTruncatesAnExistingFileAndHandsOutPositiveTokens) {
    const std::wstring strPath = m_dir.Path(L"old.txt");
    // The old content is longer than "new". Without truncation the file would read "newch longer
    // previous content".
    WriteWholeFile(strPath, "a much longer previous content");
    const LONG nFirst = Open(strPath);
    const LONG nSecond = Open(m_dir.Path(L"other.txt"));
    EXPECT_GT(nFirst, 0);
    EXPECT_GT(nSecond, 0);
    EXPECT_NE(nFirst, nSecond);
    EXPECT_EQ(S_OK, Write(nFirst, "new", 3));
    EXPECT_EQ(S_OK, Close(nFirst));
    EXPECT_EQ(S_OK, Close(nSecond));
    EXPECT_EQ("new", ReadWholeFile(strPath));
    // Opening alone creates the file, and it stays empty.
    EXPECT_EQ("", ReadWholeFile(m_dir.Path(L"other.txt")));
}

TEST_F(BrokerFileTest, AnswersSFalseForHandlesItDoesNotHold) {
    // A handle the broker issued and has already taken back.
    const LONG nClosed = Open(m_dir.Path(L"closed.txt"));
    ASSERT_EQ(S_OK, Close(nClosed));
    const LONG nOpen = Open(m_dir.Path(L"open.txt"));

    struct Case {
        const char* name;
        LONG nHandle;
    } cases[] = {{"closed handle", nClosed},
                 {"never opened (0)", 0},
                 {"made up", nOpen + 1000},
                 {"no file (-1)", -1},
                 {"large", 0x7FFFFFFF}};
    // Every bad handle is tried with both FileWrite and FileClose.
    for (const Case& c : cases) {
        EXPECT_EQ(S_FALSE, Write(c.nHandle, "xyz", 3)) << c.name;
        CVariant varHandle;
        SetHandle(&varHandle, c.nHandle);
        EXPECT_EQ(S_FALSE, m_pBroker->FileClose(&varHandle)) << c.name;
        EXPECT_EQ(c.nHandle, V_I4(&varHandle)) << c.name << ": an unknown handle is left as it was";
    }
    // None of it reached the open file.
    EXPECT_EQ(S_OK, Close(nOpen));
    // Both files stay empty, so no refused write reached any file.
    EXPECT_EQ("", ReadWholeFile(m_dir.Path(L"open.txt")));
    EXPECT_EQ("", ReadWholeFile(m_dir.Path(L"closed.txt")));
}

TEST_F(BrokerFileTest, RefusesLengthsThatDisagreeWithTheArrayAndWritesNothing) {
    const std::wstring strPath = m_dir.Path(L"length.bin");
    const LONG nHandle = Open(strPath);
    struct Case {
        std::string bytes;
        LONG nLength;
    } cases[] = {{"0123456789", 9}, {"0123456789", 11}, {"0123456789", -1},
                 {"", 1},           {"a", 0},           {"0123456789", 0x7FFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(S_FALSE, Write(nHandle, c.bytes, c.nLength)) << c.bytes.size() << " bytes, length " << c.nLength;
    // The handle still works after the refusals, and only "ok" reaches the file.
    EXPECT_EQ(S_OK, Write(nHandle, "ok", 2));
    EXPECT_EQ(S_OK, Close(nHandle));
    EXPECT_EQ("ok", ReadWholeFile(strPath));
}

TEST_F(BrokerFileTest, RefusesPathsWithSFalse) {
    // Makes a real folder for the "an existing folder" case; the result is not checked.
    CreateDirectoryW(m_dir.Path(L"folder").c_str(), nullptr);
    struct Case {
        const char* name;
        std::wstring path;
        // A null BSTR cannot be written as a wstring, so this flag selects it.
        bool bNull;
    } cases[] = {
        {"null BSTR", L"", true},
        {"empty", L"", false},
        {"embedded NUL", m_dir.Path(L"a.txt") + std::wstring(1, L'\0') + L"b", false},
        {"missing folder", m_dir.Path(L"no\\such\\x.txt"), false},
        {"an existing folder", m_dir.Path(L"folder"), false},
        {"device namespace", L"\\\\.\\NUL", false},
        {"raw namespace", L"\\\\?\\" + m_dir.Path(L"raw.txt"), false},
        {"longer than MAX_PATH", m_dir.Path(std::wstring(300, L'x')), false},
    };
    for (const Case& c : cases) {
        CBstr bstr(c.path);
        // For the null case nullptr is passed, while bstr still owns its allocation.
        BSTR bstrPath = c.bNull ? nullptr : static_cast<BSTR>(bstr);
        CVariant varHandle;
        SetHandle(&varHandle, 0);
        EXPECT_EQ(S_FALSE, m_pBroker->FileOpen(bstrPath, &varHandle)) << c.name;
        EXPECT_EQ(0, V_I4(&varHandle)) << c.name << ": a refused open leaves the handle";
        EXPECT_EQ(S_FALSE, m_pBroker->FileDelete(bstrPath)) << c.name;
        // Skipped because DirCreate answers S_OK for a folder that already exists, as
        // CreatesOneFolderAndDeletesFiles expects.
        if (std::string(c.name) != "an existing folder") {
            EXPECT_EQ(S_FALSE, m_pBroker->DirCreate(bstrPath)) << c.name;
        }
    }
    EXPECT_FALSE(PathExists(m_dir.Path(L"a.txt")));
    EXPECT_FALSE(PathExists(m_dir.Path(L"raw.txt")));
    EXPECT_TRUE(PathExists(m_dir.Path(L"folder")));
}

TEST_F(BrokerFileTest, WrongVariantTypesAreComErrorsAndTheServerGoesOn) {
    const std::wstring strPath = m_dir.Path(L"survivor.txt");
    const LONG nHandle = Open(strPath);
    ASSERT_EQ(S_OK, Write(nHandle, "before ", 7));

    CVariant varGood, varData;
    SetHandle(&varGood, nHandle);
    SetBytes(&varData, "bad");

    // Handles of other types.
    struct HandleCase {
        const char* name;
        VARTYPE vt;
    } handleCases[] = {
        {"VT_EMPTY", VT_EMPTY}, {"VT_I2", VT_I2}, {"VT_R8", VT_R8}, {"VT_BSTR", VT_BSTR}, {"VT_UI4", VT_UI4}};
    for (const HandleCase& c : handleCases) {
        CVariant varHandle;
        // For VT_I2, VT_R8 and VT_UI4, setting V_I4 puts the real handle's 32 bits into the union.
        // Only the type tag differs from varGood.
        V_VT(&varHandle) = c.vt;
        if (c.vt == VT_BSTR)
            V_BSTR(&varHandle) = SysAllocString(L"1");
        else if (c.vt != VT_EMPTY)
            V_I4(&varHandle) = nHandle;  // the same bits as the real handle
        // A wrong type is a COM error, DISP_E_TYPEMISMATCH, unlike the S_FALSE refusals for
        // well-typed but unknown values.
        EXPECT_EQ(DISP_E_TYPEMISMATCH, m_pBroker->FileWrite(&varHandle, &varData, 3)) << c.name;
        EXPECT_EQ(DISP_E_TYPEMISMATCH, m_pBroker->FileClose(&varHandle)) << c.name;
    }

    // Data of other types.
    CVariant varText, varInts, varEmpty, varNumber;
    V_VT(&varText) = VT_BSTR;
    V_BSTR(&varText) = SysAllocString(L"bad");
    V_VT(&varInts) = VT_ARRAY | VT_I4;
    // Three I4 elements, matching the length 3 passed below, so only the element type is wrong.
    V_ARRAY(&varInts) = SafeArrayCreateVector(VT_I4, 0, 3);
    V_VT(&varNumber) = VT_I4;
    V_I4(&varNumber) = 3;
    for (VARIANT* pData : {static_cast<VARIANT*>(&varText), static_cast<VARIANT*>(&varInts),
                           static_cast<VARIANT*>(&varEmpty), static_cast<VARIANT*>(&varNumber)}) {
        const HRESULT hr = m_pBroker->FileWrite(&varGood, pData, 3);
        // Any failure code passes here; the VARTYPE prints as a number.
        EXPECT_TRUE(FAILED(hr)) << "data of type " << V_VT(pData) << " gave " << HrText(hr);
    }

    // A two-dimensional byte array is not a byte string either.
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    CVariant varMatrix;
    V_VT(&varMatrix) = VT_ARRAY | VT_UI1;
    V_ARRAY(&varMatrix) = SafeArrayCreate(VT_UI1, 2, bounds);
    EXPECT_TRUE(FAILED(m_pBroker->FileWrite(&varGood, &varMatrix, 4)));

    // Same object, same file: the server is alive and the file intact.
    EXPECT_EQ(S_OK, Write(nHandle, "after", 5));
    EXPECT_EQ(S_OK, Close(nHandle));
    // "before " plus "after" shows that none of the rejected writes added bytes.
    EXPECT_EQ("before after", ReadWholeFile(strPath));
    ComPtr<IFileBroker> pSecond;
    // A new instance can still be created after the errors.
    EXPECT_EQ(S_OK, CreateBroker(&pSecond));
}

TEST_F(BrokerFileTest, CreatesOneFolderAndDeletesFiles) {
    // A non-ASCII name checks that wide paths pass through the BSTR unchanged.
    const std::wstring strFolder = m_dir.Path(L"새 폴더");
    EXPECT_EQ(S_OK, m_pBroker->DirCreate(CBstr(strFolder)));
    EXPECT_TRUE(GetFileAttributesW(strFolder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(S_OK, m_pBroker->DirCreate(CBstr(strFolder))) << "an existing folder is what was asked for";
    EXPECT_EQ(S_FALSE, m_pBroker->DirCreate(CBstr(m_dir.Path(L"a\\b")))) << "one level only";
    EXPECT_FALSE(PathExists(m_dir.Path(L"a")));

    const std::wstring strFile = strFolder + L"\\파일.txt";
    const std::string piece = "content";
    // A single piece; an empty result means open, write and close all answered S_OK.
    ASSERT_EQ("", WriteThroughBroker(m_pBroker.Get(), strFile, &piece, 1));
    EXPECT_EQ(S_FALSE, m_pBroker->DirCreate(CBstr(strFile))) << "a file is in the way";
    EXPECT_EQ(S_OK, m_pBroker->FileDelete(CBstr(strFile)));
    EXPECT_FALSE(PathExists(strFile));
    EXPECT_EQ(S_FALSE, m_pBroker->FileDelete(CBstr(strFile))) << "already gone";
    // Deletion applies to files only, so the folder survives this call.
    EXPECT_EQ(S_FALSE, m_pBroker->FileDelete(CBstr(strFolder))) << "FileDelete removes no folder";
    EXPECT_TRUE(PathExists(strFolder));
}

}  // namespace
