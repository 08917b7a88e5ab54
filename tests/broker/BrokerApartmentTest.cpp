// The broker reached the ways the library reaches it: created in the local-server context from
// either kind of apartment, marshalled to a worker thread, used by several clients at once, and
// described by its registered type library.
#include "tests/broker/BrokerClient.h"
#include "tests/support/BoxWatcher.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Each piece is nSize copies of one letter, cycling through seven letters from cTag, followed by
// its index, so a lost or reordered write changes the joined result; Pieces('A', 3, 2) gives
// "AA0", "BB1", "CC2".
std::vector<std::string> Pieces(char cTag, size_t nCount, size_t nSize) {
    std::vector<std::string> pieces;
    for (size_t i = 0; i < nCount; ++i) pieces.push_back(std::string(nSize, char(cTag + i % 7)) + std::to_string(i));
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string s;
    for (const std::string& p : pieces) s += p;
    return s;
}

TEST(BrokerApartmentTest, CreatedFromAnMtaThread) {
    CScratchDir dir;
    // A non-empty start value makes the check below fail unless the worker assigned a result.
    std::string strResult = "not run";
    std::thread worker([&] {
        // The worker enters the multithreaded apartment itself, so the broker is created and
        // called from an MTA thread.
        CComScope com(COINIT_MULTITHREADED);
        ComPtr<IFileBroker> pBroker;
        const HRESULT hr = CreateBroker(&pBroker);
        if (hr != S_OK) {
            strResult = "create: " + HrText(hr);
            return;
        }
        const std::string piece = "from the MTA";
        strResult = WriteThroughBroker(pBroker.Get(), dir.Path(L"mta.txt"), &piece, 1);
    });
    worker.join();
    EXPECT_EQ("", strResult);
    EXPECT_EQ("from the MTA", ReadWholeFile(dir.Path(L"mta.txt")));
}

TEST(BrokerApartmentTest, CreatedOnAnStaThreadAndMarshalledToAWorker) {
    CComScope com(COINIT_APARTMENTTHREADED);
    ASSERT_EQ(S_OK, com.Result());
    ComPtr<IFileBroker> pBroker;
    ASSERT_EQ(S_OK, CreateBroker(&pBroker));
    IStream* pStream = nullptr;
    // The pointer belongs to this STA, so the worker receives it through a marshalled stream
    // rather than as a raw pointer.
    ASSERT_EQ(S_OK, CoMarshalInterThreadInterfaceInStream(IID_IFileBroker, pBroker.Get(), &pStream));

    CScratchDir dir;
    // Fifty writes of 1600 letters plus index digits each, about 80 KB in total.
    const std::vector<std::string> pieces = Pieces('A', 50, 1600);
    std::string strResult = "not run";
    RunPumping([&] {
        CComScope workerCom(COINIT_MULTITHREADED);
        ComPtr<IFileBroker> pWorkerBroker;
        // Unmarshals a proxy for the worker's apartment and releases the stream in the same call,
        // so pStream must not be used afterwards.
        const HRESULT hr = CoGetInterfaceAndReleaseStream(pStream, IID_IFileBroker,
                                                          reinterpret_cast<void**>(pWorkerBroker.GetAddressOf()));
        if (hr != S_OK) {
            strResult = "unmarshal: " + HrText(hr);
            return;
        }
        strResult = WriteThroughBroker(pWorkerBroker.Get(), dir.Path(L"worker.bin"), pieces.data(), pieces.size());
    });
    EXPECT_EQ("", strResult);
    EXPECT_TRUE(ReadWholeFile(dir.Path(L"worker.bin")) == Joined(pieces));

    // The creating thread still holds a working broker.
    const std::string piece = "sta";
    EXPECT_EQ("", WriteThroughBroker(pBroker.Get(), dir.Path(L"sta.txt"), &piece, 1));
}

TEST(BrokerApartmentTest, TwoClientsWriteAtOnceAndCannotReachEachOthersFiles) {
    CComScope com(COINIT_MULTITHREADED);
    ComPtr<IFileBroker> pFirst, pSecond;
    ASSERT_EQ(S_OK, CreateBroker(&pFirst));
    ASSERT_EQ(S_OK, CreateBroker(&pSecond));
    CScratchDir dir;

    // The second client presents the first one's handle: not its file.
    CVariant varFirst;
    // Zero before FileOpen, as in WriteThroughBroker, so the broker fills in the handle value.
    SetHandle(&varFirst, 0);
    ASSERT_EQ(S_OK, pFirst->FileOpen(CBstr(dir.Path(L"first-owned.txt")), &varFirst));
    CVariant varData;
    SetBytes(&varData, "intruder");
    // The second broker must refuse, with S_FALSE, to write through a handle that the first one
    // opened.
    EXPECT_EQ(S_FALSE, pSecond->FileWrite(&varFirst, &varData, 8));
    CVariant varCopy;
    // A copy is passed, so whatever the second broker does to its argument, varFirst keeps the
    // value its owner uses below.
    SetHandle(&varCopy, V_I4(&varFirst));
    EXPECT_EQ(S_FALSE, pSecond->FileClose(&varCopy));
    SetBytes(&varData, "owner");
    // The owner's later write and close succeeding show that the refused close left the handle
    // open.
    EXPECT_EQ(S_OK, pFirst->FileWrite(&varFirst, &varData, 5));
    EXPECT_EQ(S_OK, pFirst->FileClose(&varFirst));
    EXPECT_EQ("owner", ReadWholeFile(dir.Path(L"first-owned.txt")));

    // Both at once, each from its own thread, two files per client.
    struct Job {
        IFileBroker* pBroker;
        std::wstring strPath;
        std::vector<std::string> pieces;
        std::string strResult;
    };
    // Two jobs per broker with piece sizes down to one letter plus digits, so many small calls
    // interleave with larger ones.
    std::vector<Job> jobs = {{pFirst.Get(), dir.Path(L"a1.bin"), Pieces('a', 200, 700), ""},
                             {pFirst.Get(), dir.Path(L"a2.bin"), Pieces('k', 200, 300), ""},
                             {pSecond.Get(), dir.Path(L"b1.bin"), Pieces('A', 200, 900), ""},
                             {pSecond.Get(), dir.Path(L"b2.bin"), Pieces('K', 200, 1), ""}};
    std::vector<std::thread> threads;
    for (Job& job : jobs) {
        threads.emplace_back([&job] {
            CComScope threadCom(COINIT_MULTITHREADED);  // same apartment: the proxies are usable here
            job.strResult = WriteThroughBroker(job.pBroker, job.strPath, job.pieces.data(), job.pieces.size());
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Job& job : jobs) {
        EXPECT_EQ("", job.strResult);
        // The path is streamed into the failure message to show which of the four files differs.
        EXPECT_TRUE(ReadWholeFile(job.strPath) == Joined(job.pieces)) << ToUtf8(job.strPath);
    }
}

TEST(BrokerApartmentTest, RegisteredTypeLibraryDescribesTheSixOperationsInOrder) {
    CComScope com(COINIT_MULTITHREADED);
    ComPtr<ITypeLib> pTypeLib;
    // Version 1.0 of the registered library, with LCID 0.
    ASSERT_EQ(S_OK, LoadRegTypeLib(LIBID_FileBrokerLib, 1, 0, 0, &pTypeLib));
    ComPtr<ITypeInfo> pTypeInfo;
    ASSERT_EQ(S_OK, pTypeLib->GetTypeInfoOfGuid(IID_IFileBroker, &pTypeInfo));

    const wchar_t* names[] = {L"FileClose", L"FileOpen", L"FileDelete", L"FileWrite", L"FileSaveDialog", L"DirCreate"};
    const int nArgs[] = {1, 2, 1, 3, 5, 1};
    for (int i = 0; i < 6; ++i) {
        // Slots 0-6 are IUnknown and IDispatch.
        FUNCDESC* pDesc = nullptr;
        ASSERT_EQ(S_OK, pTypeInfo->GetFuncDesc(7 + i, &pDesc)) << i;
        BSTR bstrName = nullptr;
        pTypeInfo->GetDocumentation(pDesc->memid, &bstrName, nullptr, nullptr, nullptr);
        EXPECT_STREQ(names[i], bstrName);
        // oVft is a byte offset into the vtable: the first operation at slot 7 is at 56 bytes with
        // 8-byte pointers and 28 with 4-byte pointers.
        EXPECT_EQ(int((7 + i) * sizeof(void*)), pDesc->oVft) << i;
        EXPECT_EQ(nArgs[i], pDesc->cParams) << i;
        SysFreeString(bstrName);
        pTypeInfo->ReleaseFuncDesc(pDesc);
    }

    // The dispatch half reaches the same operations.
    ComPtr<IFileBroker> pBroker;
    ASSERT_EQ(S_OK, CreateBroker(&pBroker));
    CScratchDir dir;
    LPOLESTR pszName = const_cast<LPOLESTR>(L"DirCreate");
    DISPID dispid = 0;
    ASSERT_EQ(S_OK, pBroker->GetIDsOfNames(IID_NULL, &pszName, 1, LOCALE_USER_DEFAULT, &dispid));
    CVariant varPath;
    V_VT(&varPath) = VT_BSTR;
    V_BSTR(&varPath) = SysAllocString(dir.Path(L"by-dispatch").c_str());
    // In field order: the argument array, the named-argument ids, the argument count and the named
    // count, which gives one positional argument and no names.
    DISPPARAMS params = {&varPath, nullptr, 1, 0};
    // No result, exception or argument-error outputs are asked for; success is judged by the
    // directory appearing.
    EXPECT_EQ(S_OK, pBroker->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                                    nullptr));
    EXPECT_TRUE(PathExists(dir.Path(L"by-dispatch")));
}

}  // namespace
