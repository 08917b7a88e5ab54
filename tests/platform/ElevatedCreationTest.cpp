#include <gtest/gtest.h>

#include <string>

#include "FileBroker.h"
#include "framework/Owners.h"
#include "platform/ElevationMoniker.h"
#include "platform/PlatformUtils.h"

TEST(ElevatedCreation, MonikerNamesTheClassInRegistryForm) {
    wchar_t name[100] = {};
    ASSERT_EQ(FormatElevationMoniker(CLSID_FileBroker, name, 100), S_OK);
    EXPECT_EQ(std::wstring(name), L"Elevation:Administrator!new:{4029F430-E402-43A3-AF14-4DC707A9B761}");

    // A buffer one character short: the formatting's failure comes back.
    const size_t needed = std::wstring(name).size() + 1;
    EXPECT_LT(FormatElevationMoniker(CLSID_FileBroker, name, needed - 1), 0);
}

// Wine has no elevation moniker: it reads the name as a file name, and that failure
// (MK_E_CANTOPENFILE, 0x800401EA) is handed back with nothing created.
TEST(ElevatedCreation, WithoutElevationTheMonikersFailureComesBack) {
    CComApartment com(COINIT_MULTITHREADED);
    ASSERT_TRUE(SUCCEEDED(com.Result()));
    CComRef<IFileBroker> broker;
    EXPECT_EQ(CoCreateInstanceAsAdmin(nullptr, CLSID_FileBroker, IID_IFileBroker, broker.OutVoid()), MK_E_CANTOPENFILE);
    EXPECT_FALSE(broker);
}
