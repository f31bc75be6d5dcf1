/*
 * Exercises Win32Registry against the real registry under a per-test key. Typed values are
 * written, read back, overwritten and deleted, and keys are created, enumerated and deleted as
 * trees. Each test works only under its own key, which TearDown removes, along with the shared
 * parent once nothing else is left under it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "sys/win32/win32_registry.h"

namespace korv::test {
namespace {

class Win32RegistryTest : public testing::Test {
protected:
    void TearDown() override {
        // Tests that already deleted their key make this call fail, and TearDown ignores the
        // result.
        reg.deleteTree(key);
        if (reg.subKeyNames(L"Software\\KorvaneTest").empty())
            reg.deleteTree(L"Software\\KorvaneTest");
    }
    static std::vector<std::wstring> sorted(std::vector<std::wstring> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    Win32Registry reg;
    // The process id and tick count make the key unique per run, so parallel or leftover runs do
    // not share values.
    const std::wstring key = L"Software\\KorvaneTest\\" + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(GetTickCount64());
};

TEST_F(Win32RegistryTest, TypedValuesRoundTrip) {
    // A zero and a 0xFF in the middle check that binary data keeps all eight bytes.
    const uint8_t bytes[8] = {1, 2, 3, 0, 0xFF, 5, 6, 7};
    ASSERT_EQ(reg.writeValue(key, L"Count", RegValue::dword(0xDEADBEEF)), err::kSuccess);
    ASSERT_EQ(reg.writeValue(key, L"Stamp", RegValue::binary(bytes, 8)), err::kSuccess);
    // The leading backslash on the key path is accepted: the value is read back below without it.
    ASSERT_EQ(reg.writeValue(L"\\" + key, L"Name", RegValue::string(L"Fot\x00f3 \x00e9t\x00e9")),
              err::kSuccess);

    // Value names match without regard to case: "count" finds "Count".
    EXPECT_EQ(reg.readValue(key, L"count")->asDword(), 0xDEADBEEFu);
    const auto stamp = reg.readValue(key, L"Stamp");
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->type, RegType::Binary);
    EXPECT_EQ(stamp->data, std::vector<uint8_t>(bytes, bytes + 8));
    EXPECT_EQ(reg.readValue(key, L"Name")->asString(), L"Fot\x00f3 \x00e9t\x00e9");
    EXPECT_FALSE(reg.readValue(key, L"Missing"));
    // A missing key reads as no value, just like a missing value.
    EXPECT_FALSE(reg.readValue(key + L"\\Missing", L"Name"));

    // Writing an existing name replaces its data.
    ASSERT_EQ(reg.writeValue(key, L"Count", RegValue::dword(7)), err::kSuccess);
    EXPECT_EQ(reg.readValue(key, L"Count")->asDword(), 7u);
    EXPECT_EQ(reg.deleteValue(key, L"Count"), err::kSuccess);
    EXPECT_FALSE(reg.readValue(key, L"Count"));
    // A second delete of the same value reports kFileNotFound rather than success.
    EXPECT_EQ(reg.deleteValue(key, L"Count"), err::kFileNotFound);
}

TEST_F(Win32RegistryTest, EnumeratesAndDeletesATree) {
    reg.writeValue(key, L"zeta", RegValue::dword(1));
    reg.writeValue(key, L"Alpha", RegValue::dword(2));
    // Writing under a path that does not exist creates Sub and Deeper on the way.
    reg.writeValue(key + L"\\Sub\\Deeper", L"v", RegValue::dword(3));
    ASSERT_EQ(reg.createKey(key + L"\\Other"), err::kSuccess);
    // Windows enumerates values in no promised order; Wine sorts them.
    EXPECT_EQ(sorted(reg.valueNames(key)), (std::vector<std::wstring>{L"Alpha", L"zeta"}));
    EXPECT_EQ(sorted(reg.subKeyNames(key)), (std::vector<std::wstring>{L"Other", L"Sub"}));
    // Key paths also match without regard to case.
    EXPECT_TRUE(reg.keyExists(key + L"\\sub\\deeper"));

    // Deleting Sub takes Deeper with it and leaves the sibling Other in place.
    ASSERT_EQ(reg.deleteTree(key + L"\\Sub"), err::kSuccess);
    EXPECT_FALSE(reg.keyExists(key + L"\\Sub"));
    EXPECT_TRUE(reg.keyExists(key + L"\\Other"));
    ASSERT_EQ(reg.deleteTree(key), err::kSuccess);
    EXPECT_FALSE(reg.keyExists(key));
    // Listing values of a missing key gives an empty list, not an error.
    EXPECT_TRUE(reg.valueNames(key).empty());
    EXPECT_EQ(reg.deleteTree(key), err::kFileNotFound);
}

}  // namespace
}  // namespace korv::test
