/*
 * Tests TData's reading and writing of its settings against an in-memory registry. It checks that
 * every stored value round-trips under its own name and type, that raw numbers and dates decode as
 * the fields expect, and that a first start only stamps the version. It also checks that lists
 * keep their order, that the save switches pick which keys are rewritten, that damaged values fall
 * back without stopping the read, and that a write failing part-way keeps what was stored.
 * FailingRegistry wraps a registry so that writes fail from a chosen count on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/data.h"
#include "core/fixed_dates.h"
#include "tests/support/memory_registry.h"
#include "tests/unit/config/store_fixture.h"

namespace korv {
namespace {

using test::Kind;
using test::StoredValue;

// The three keys the store writes. store_fixture.h lists the values each key must hold.
const std::wstring kFile = L"Software\\Korvane\\File Settings";
const std::wstring kFolder = L"Software\\Korvane\\Folder Settings";
const std::wstring kGlobal = L"Software\\Korvane\\Global Settings";

// Truncates each wide character to char, which is enough for the ASCII key and value names shown
// in failure messages.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class Store : public ::testing::Test {
protected:
    // Sets a fixed start time before each test builds its TData.
    void SetUp() override { SetStartTimeForTesting(45000.5); }

    // An ASSERT inside this void helper returns only from the helper, so a caller that must stop
    // on failure has to check HasFatalFailure itself.
    void fill(const std::wstring& key, const std::vector<StoredValue>& values, bool flag) {
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(
                reg.writeValue(key, values[i].name, test::distinctValue(values[i].kind, i, flag)),
                0u);
    }

    // The key holds exactly `values`, each with its type, and `expected`'s data.
    void expectKey(const std::wstring& key, const std::vector<StoredValue>& values,
                   test::MemoryRegistry* expected = nullptr, const std::wstring& expectedKey = {}) {
        // Comparing the count catches values written under names outside the list, which the
        // per-name reads below would never see.
        EXPECT_EQ(reg.valueNames(key).size(), values.size()) << narrow(key);
        for (const auto& v : values) {
            const auto got = reg.readValue(key, v.name);
            ASSERT_TRUE(got.has_value()) << "missing " << narrow(v.name);
            EXPECT_EQ(got->type, test::typeOf(v.kind)) << narrow(v.name);
            // Data is compared only when an expected registry is given. Otherwise only presence
            // and type are checked.
            if (expected) {
                const auto want = expected->readValue(expectedKey, v.name);
                ASSERT_TRUE(want.has_value());
                EXPECT_EQ(got->data, want->data) << narrow(v.name);
            }
        }
    }

    test::MemoryRegistry reg;
};

TEST_F(Store, EveryValueRoundTripsUnderItsNameAndType) {
    // Runs both polarities, so a Boolean the store never reads keeps its default and fails one of
    // the two passes.
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "Booleans true" : "Booleans false");
        test::MemoryRegistry source;
        const struct {
            std::wstring key;
            std::vector<StoredValue> values;
        } keys[] = {{kFile, test::fileValues()},
                    {kFolder, test::folderValues()},
                    {kGlobal, test::settingsValues()}};
        for (const auto& k : keys)
            for (size_t i = 0; i < k.values.size(); ++i)
                source.writeValue(k.key, k.values[i].name,
                                  test::distinctValue(k.values[i].kind, i, flag));

        // Reads from source, copies the three structures into a TData bound to the empty fixture
        // registry, and writes them there. That way every value in reg got there through a field.
        TData loaded(source);
        loaded.ReadAllConfig();
        TData saved(reg);
        saved.F_Settings = loaded.F_Settings;
        saved.F_FO = loaded.F_FO;
        saved.F_FI = loaded.F_FI;
        saved.WriteFileConfig();
        saved.WriteFolderConfig();
        saved.WriteSettingsConfig();
        for (const auto& k : keys) expectKey(k.key, k.values, &source, k.key);
    }
}

TEST_F(Store, StoredNumbersMeanWhatTheFieldsSay) {
    // A dword 2 must read as grayed. F_Hidden is preset to cbChecked so that the test sees the
    // read overwrite it.
    reg.writeValue(kFile, L"!Hidden", RegValue::dword(2));
    reg.writeValue(kFile, L"ReadOnly", RegValue::dword(1));
    reg.writeValue(kFile, L"DateTime", RegValue::dword(5));
    // -3 is stored as its 32-bit two's-complement pattern and must come back signed. The
    // 4'000'000'000 below exceeds the int32 range and must be read unsigned.
    reg.writeValue(kFile, L"OffsetYear", RegValue::dword(static_cast<uint32_t>(-3)));
    reg.writeValue(kFile, L"!SizeMax", RegValue::dword(4'000'000'000u));
    reg.writeValue(kFile, L"CreatedValue", test::dateValue(45123.75));
    TData data(reg);
    data.F_FI.F_Filter.F_Hidden = cbChecked;
    data.ReadFileConfig();
    EXPECT_EQ(data.F_FI.F_Filter.F_Hidden, cbGrayed);
    EXPECT_EQ(data.F_FI.F_ReadOnly, cbChecked);
    EXPECT_TRUE(data.F_FI.F_DateTime);
    EXPECT_EQ(data.F_FI.F_OffsetYear, -3);
    EXPECT_EQ(data.F_FI.F_Filter.F_SizeMax, 4'000'000'000u);
    EXPECT_EQ(data.F_FI.F_CreatedValue, 45123.75);

    // The date is the little-endian IEEE double, 8 bytes.
    data.WriteFileConfig();
    const auto stored = reg.readValue(kFile, L"CreatedValue");
    ASSERT_TRUE(stored);
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x00, 0x78, 0x08, 0xE6, 0x40};
    EXPECT_EQ(stored->data, expected);  // 45123.75
}

TEST_F(Store, FirstStartKeepsDefaultsAndOnlyStampsTheVersion) {
    // A foreign vendor key with a nested sub-key. After the first read the whole tree under the
    // vendor name is expected to be gone.
    reg.writeValue(L"Software\\Velden's Software\\Old\\Deep", L"X", RegValue::dword(1));
    TData data(reg);
    data.ReadAllConfig();
    EXPECT_EQ(reg.readValue(L"Software\\Korvane", L"Version")->asString(), L"8.0b");
    // Exactly one value and no sub-keys, so a first start writes the stamp and none of the
    // settings keys.
    EXPECT_EQ(reg.valueNames(L"Software\\Korvane").size(), 1u);
    EXPECT_TRUE(reg.subKeyNames(L"Software\\Korvane").empty());
    EXPECT_FALSE(reg.keyExists(L"Software\\Velden's Software"));

    const TFI fresh;
    EXPECT_EQ(data.F_FI.F_ReadOnly, cbGrayed);
    EXPECT_EQ(data.F_FI.F_CreatedValue, fresh.F_CreatedValue);
    EXPECT_EQ(data.F_FI.F_Filter.F_DTList, 50u);
    EXPECT_TRUE(data.F_FI.F_Filter.F_NameList.empty());
    EXPECT_TRUE(data.F_Settings.F_OtherIcon);
    EXPECT_EQ(data.F_Settings.F_PosMN, L"");

    // Another version's stamp is simply overwritten.
    reg.writeValue(L"Software\\Korvane", L"Version", RegValue::string(L"7.1"));
    data.ReadAllConfig();
    EXPECT_EQ(reg.readValue(L"Software\\Korvane", L"Version")->asString(), L"8.0b");
}

TEST_F(Store, ExceptionListIsRewrittenExactly) {
    TData data(reg);
    data.F_FI.F_Filter.F_NameList = {L"*.tmp", L"C:\\Temp\\*.bak", L"~*"};
    data.WriteFileConfig();
    // The list lives in a sub-key of the file key, with one string per entry named List0, List1
    // and so on.
    const std::wstring list = kFile + L"\\List";
    EXPECT_EQ(reg.valueNames(list), (std::vector<std::wstring>{L"List0", L"List1", L"List2"}));
    EXPECT_EQ(reg.readValue(list, L"List1")->asString(), L"C:\\Temp\\*.bak");

    // Shrinking from three entries to one must delete List1 and List2 rather than leave them to be
    // read back.
    data.F_FI.F_Filter.F_NameList = {L"only"};
    data.WriteFileConfig();
    EXPECT_EQ(reg.valueNames(list), (std::vector<std::wstring>{L"List0"}));
    EXPECT_EQ(reg.readValue(list, L"List0")->asString(), L"only");

    data.F_FI.F_Filter.F_NameList.clear();
    data.WriteFileConfig();
    EXPECT_TRUE(reg.keyExists(list));
    EXPECT_TRUE(reg.valueNames(list).empty());
}

TEST_F(Store, LongListKeepsItsOrderThoughTheRegistrySortsNames) {
    TData data(reg);
    // With twelve entries the stored names enumerate as List0, List1, List10, List11, List2 and so
    // on. The reader therefore has to order entries by the number in the name, not by enumeration
    // order.
    for (int i = 0; i < 12; ++i)
        data.F_FO.F_Filter.F_NameList.push_back(L"entry " + std::to_wstring(i));
    data.WriteFolderConfig();
    // A value of a foreign name still counts, after the store's own.
    reg.writeValue(kFolder + L"\\List", L"Added by hand", RegValue::string(L"extra"));

    TData loaded(reg);
    loaded.ReadFolderConfig();
    auto expected = data.F_FO.F_Filter.F_NameList;
    // The hand-added name sorts before every List name, yet it is expected last.
    expected.push_back(L"extra");
    EXPECT_EQ(loaded.F_FO.F_Filter.F_NameList, expected);
}

TEST_F(Store, SaveSwitchesLeaveEarlierOptionsUntouched) {
    // Each pass starts from a fresh registry where both keys hold SubDir 1, then saves with
    // exactly one of the two switches on.
    for (const bool fileSave : {false, true}) {
        test::MemoryRegistry r;
        TData before(r);
        before.F_FI.F_SubDir = true;
        before.F_FO.F_SubDir = true;
        before.WriteFileConfig();
        before.WriteFolderConfig();

        TData data(r);
        data.ReadAllConfig();
        data.F_FI.F_SubDir = false;
        data.F_FO.F_SubDir = false;
        data.F_Settings.F_FileSave = fileSave;
        data.F_Settings.F_FolderSave = !fileSave;
        data.F_Settings.F_PosMN = L"120,340,0,0";
        data.WriteAllConfig();

        // With fileSave true the file key gets the new 0 and the folder key keeps the earlier 1;
        // the other pass is the mirror image. The global key is written in both passes.
        EXPECT_EQ(r.readValue(kFile, L"SubDir")->asDword(), fileSave ? 0u : 1u);
        EXPECT_EQ(r.readValue(kFolder, L"SubDir")->asDword(), fileSave ? 1u : 0u);
        EXPECT_EQ(r.readValue(kGlobal, L"PosMN")->asString(), L"120,340,0,0");
        EXPECT_EQ(r.readValue(kGlobal, L"FileSave")->asDword(), fileSave ? 1u : 0u);
    }
}

TEST_F(Store, DamagedValuesAreSkippedAndTheRestIsRead) {
    // Each damaged value sits among intact ones, so the test shows both that the bad value is
    // skipped and that reading goes on past it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    reg.writeValue(kFile, L"ReadOnly", RegValue::string(L"1"));  // wrong type
    reg.writeValue(kFile, L"Hidden", RegValue::dword(7));        // beyond the tri-state
    reg.writeValue(kFile, L"CreatedValue", RegValue::binary("\x01\x02\x03\x04\x05\x06\x07", 7));
    reg.writeValue(kFile, L"ModifiedValue", test::dateValue(nan));
    reg.writeValue(kFile, L"AccessedValue", test::dateValue(1e300));  // no calendar date
    reg.writeValue(kFile, L"CreatedList", RegValue::dword(99));       // no such code
    reg.writeValue(kFile, L"!DTList", RegValue::dword(12));
    reg.writeValue(kFile, L"!UnitList", RegValue::dword(83));
    reg.writeValue(kFile, L"NameList", RegValue::dword(36));
    reg.writeValue(kFile, L"Limit", RegValue::binary("\x01\x00\x00\x00\x00", 5));
    reg.writeValue(kFile, L"SubDir", RegValue::dword(1));           // intact
    reg.writeValue(kFolder, L"CreatedList", RegValue::dword(5));    // a file code
    reg.writeValue(kFolder, L"NameList", RegValue::dword(31));      // file-only case
    reg.writeValue(kFolder, L"ModifiedList", RegValue::dword(12));  // intact
    // A list entry of the wrong type is dropped, and the entry after it is still read.
    reg.writeValue(kFile + L"\\List", L"List0", RegValue::dword(3));
    reg.writeValue(kFile + L"\\List", L"List1", RegValue::string(L"kept"));
    reg.writeValue(kGlobal, L"PosREP", RegValue::dword(1));

    TData data(reg);
    // Presets set before the read. CreatedList, DTList and the file NameList are expected to drop
    // these presets and fall back to their defaults. PosREP, whose stored value has the wrong
    // type, keeps its preset.
    data.F_FI.F_CreatedList = 6;
    data.F_FI.F_Filter.F_DTList = 55;
    data.F_FI.F_NameList = 34;
    data.F_Settings.F_PosREP = L"1,2,3,4";
    // The date fields hold this value before the read, and every unusable stored date must leave
    // it in place.
    const TDateTime start = data.F_FI.F_CreatedValue;
    data.ReadAllConfig();

    EXPECT_EQ(data.F_FI.F_ReadOnly, cbGrayed);
    EXPECT_EQ(data.F_FI.F_Hidden, cbGrayed);
    EXPECT_EQ(data.F_FI.F_CreatedValue, start);
    EXPECT_EQ(data.F_FI.F_ModifiedValue, start);
    EXPECT_EQ(data.F_FI.F_AccessedValue, start);
    EXPECT_EQ(data.F_FI.F_CreatedList, 0);  // the default, not the earlier 6
    EXPECT_EQ(data.F_FI.F_Filter.F_DTList, 50u);
    EXPECT_EQ(data.F_FI.F_Filter.F_UnitList, 80u);
    EXPECT_EQ(data.F_FI.F_NameList, 0);
    EXPECT_FALSE(data.F_FI.F_Limit);
    EXPECT_TRUE(data.F_FI.F_SubDir);
    EXPECT_EQ(data.F_FO.F_CreatedList, 0);
    EXPECT_EQ(data.F_FO.F_NameList, 0);
    EXPECT_EQ(data.F_FO.F_ModifiedList, 12);
    EXPECT_EQ(data.F_FI.F_Filter.F_NameList, std::vector<std::wstring>{L"kept"});
    EXPECT_EQ(data.F_Settings.F_PosREP, L"1,2,3,4");
}

// Fails every write from the n-th on, as a registry that runs out of space
// or loses its access part-way would.
class FailingRegistry final : public Registry {
public:
    // failFrom is how many writes pass before every later write fails. Reads and enumeration
    // always go straight to the inner registry.
    FailingRegistry(Registry& inner, int failFrom) : inner_(inner), left_(failFrom) {}
    bool keyExists(const std::wstring& k) override { return inner_.keyExists(k); }
    ErrorCode createKey(const std::wstring& k) override {
        return step() ? inner_.createKey(k) : err::kAccessDenied;
    }
    std::optional<RegValue> readValue(const std::wstring& k, const std::wstring& n) override {
        return inner_.readValue(k, n);
    }
    ErrorCode writeValue(const std::wstring& k, const std::wstring& n, const RegValue& v) override {
        return step() ? inner_.writeValue(k, n, v) : err::kAccessDenied;
    }
    ErrorCode deleteValue(const std::wstring& k, const std::wstring& n) override {
        return step() ? inner_.deleteValue(k, n) : err::kAccessDenied;
    }
    std::vector<std::wstring> valueNames(const std::wstring& k) override {
        return inner_.valueNames(k);
    }
    std::vector<std::wstring> subKeyNames(const std::wstring& k) override {
        return inner_.subKeyNames(k);
    }
    ErrorCode deleteTree(const std::wstring& k) override {
        return step() ? inner_.deleteTree(k) : err::kAccessDenied;
    }

private:
    // Post-decrement: with left_ at 1 the first write passes and leaves 0, and the second fails.
    // With 0 every write fails, and left_ stays non-positive from then on.
    bool step() { return left_-- > 0; }
    Registry& inner_;
    int left_;
};

TEST_F(Store, FailedWriteNeverLosesTheStoredSettings) {
    TData earlier(reg);
    earlier.F_FI.F_SubDir = true;
    earlier.F_FI.F_OffsetSecond = 42;
    earlier.F_FI.F_Filter.F_NameList = {L"a", L"b"};
    earlier.WriteFileConfig();
    reg.writeValue(kFile, L"Obsolete", RegValue::dword(1));
    reg.writeValue(kFile + L"\\Old\\Deeper", L"X", RegValue::dword(1));

    // 0 fails every write. 70 lets 70 writes through, which is short of the 73 names fileValues
    // lists for this key.
    for (const int failFrom : {0, 1, 20, 70}) {
        SCOPED_TRACE(failFrom);
        FailingRegistry failing(reg, failFrom);
        TData data(failing);
        data.F_FI.F_Filter.F_NameList = {L"new"};
        data.WriteFileConfig();
        // Whatever was written, the earlier list and the values not yet
        // rewritten are still there, and nothing was cleaned up.
        TData loaded(reg);
        loaded.ReadFileConfig();
        // SubDir and OffsetSecond can be relied on only when nothing was written, since later
        // counts may already have stored the new TData's values.
        if (failFrom == 0) {
            EXPECT_TRUE(loaded.F_FI.F_SubDir);
            EXPECT_EQ(loaded.F_FI.F_OffsetSecond, 42);
        }
        EXPECT_EQ(loaded.F_FI.F_Filter.F_NameList.size(), 2u);
        EXPECT_TRUE(reg.readValue(kFile, L"Obsolete").has_value());
    }

    // A complete write then leaves exactly the stored values.
    TData data(reg);
    data.F_FI.F_Filter.F_NameList = {L"new"};
    data.WriteFileConfig();
    // After a complete write the extra value and the Old sub-tree are gone, and the key holds one
    // value per fileValues entry.
    EXPECT_FALSE(reg.readValue(kFile, L"Obsolete").has_value());
    EXPECT_EQ(reg.subKeyNames(kFile), std::vector<std::wstring>{L"List"});
    EXPECT_EQ(reg.valueNames(kFile).size(), test::fileValues().size());
    TData loaded(reg);
    loaded.ReadFileConfig();
    EXPECT_FALSE(loaded.F_FI.F_SubDir);
    EXPECT_EQ(loaded.F_FI.F_Filter.F_NameList, std::vector<std::wstring>{L"new"});
}

}  // namespace
}  // namespace korv
