// The configuration store on the real registry.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <sstream>

#include "core/data.h"
#include "core/fixed_dates.h"
#include "core/window_position.h"
#include "sys/win32/win32_registry.h"
#include "tests/unit/config/store_fixture.h"

namespace korv {
namespace {

class RealRegistryStore : public ::testing::Test {
protected:
    void SetUp() override { SetStartTimeForTesting(45000.5); }
    void TearDown() override {
        // Removes only this run's tree; the shared parent goes only when no other run's key is
        // left under it, so runs side by side keep theirs.
        reg.deleteTree(base);
        if (reg.subKeyNames(L"Software\\KorvaneTest").empty())
            reg.deleteTree(L"Software\\KorvaneTest");
    }

    // reg.exe's view of the store, as a user would inspect it.
    std::string regQuery() {
        // Narrows by copying each wchar_t into a char, which keeps the path intact only because
        // base is built from ASCII text.
        const std::string key(keys.root.begin(), keys.root.end());
        // 2>&1 puts reg.exe's error text into the captured output, so a missing key shows up in a
        // failure message instead of as an empty string.
        const std::string command = "reg query \"HKCU\\" + key + "\" /s 2>&1";
        // An empty string when the pipe cannot be opened; every expectation then fails with the
        // empty output shown.
        FILE* pipe = _popen(command.c_str(), "r");
        if (!pipe) return {};
        std::string out;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        _pclose(pipe);
        // Dropping every '\r' lets the expectations be written with '\n' alone, whatever line ends
        // reg.exe and the pipe mode produce.
        std::string cleaned;
        for (char c : out)
            if (c != '\r') cleaned.push_back(c);
        return cleaned;
    }

    Win32Registry reg;
    // Process id plus tick count gives each run its own key, e.g. process 4120 at tick 98765 uses
    // Config-4120-98765.
    const std::wstring base = L"Software\\KorvaneTest\\Config-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64());
    // Both the store's root and its legacy key live under base, so TearDown's single deleteTree
    // clears them.
    const ConfigKeys keys{base + L"\\Korvane", base + L"\\Legacy"};
};

TEST_F(RealRegistryStore, EveryValueRoundTrips) {
    // The whole round trip runs twice, with flag false and then true as the trace names the
    // booleans, so no single boolean value can pass by chance.
    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag ? "Booleans true" : "Booleans false");
        const struct {
            std::wstring key;
            std::vector<test::StoredValue> values;
        } stored[] = {{keys.fileSettings(), test::fileValues()},
                      {keys.folderSettings(), test::folderValues()},
                      {keys.globalSettings(), test::settingsValues()}};
        // Clears what the previous pass or TData wrote, so the value-count check below sees only
        // this pass's values.
        reg.deleteTree(keys.root);
        for (const auto& k : stored)
            for (size_t i = 0; i < k.values.size(); ++i)
                ASSERT_EQ(reg.writeValue(k.key, k.values[i].name,
                                         test::distinctValue(k.values[i].kind, i, flag)),
                          0u);
        // Remember the data, then let the store read it and write it back.
        std::vector<std::vector<std::optional<RegValue>>> before;
        // before holds, per key and in the order of stored, what the registry returned for each
        // value before TData touched it.
        for (const auto& k : stored) {
            before.emplace_back();
            for (const auto& v : k.values) before.back().push_back(reg.readValue(k.key, v.name));
        }
        {
            // TData lives only inside this block, so it is gone before the values are compared.
            TData data(reg, L"fo", L"fi", keys);
            data.ReadAllConfig();
            data.WriteFileConfig();
            data.WriteFolderConfig();
            data.WriteSettingsConfig();
        }
        for (size_t k = 0; k < std::size(stored); ++k) {
            // Equal counts mean the write-back added no value that the fixture does not list.
            EXPECT_EQ(reg.valueNames(stored[k].key).size(), stored[k].values.size());
            for (size_t i = 0; i < stored[k].values.size(); ++i) {
                const auto after = reg.readValue(stored[k].key, stored[k].values[i].name);
                // A missing value on either side stops this pass before type and data are
                // compared.
                ASSERT_TRUE(after && before[k][i]);
                EXPECT_EQ(after->type, before[k][i]->type);
                EXPECT_EQ(after->data, before[k][i]->data);
            }
        }
    }
}

TEST_F(RealRegistryStore, RegQueryShowsTheStoredLayout) {
    // A value under a subkey of the legacy key; the check below expects ReadAllConfig to remove
    // the whole legacy key, subkey included.
    reg.writeValue(keys.legacy + L"\\Sub", L"Old", RegValue::dword(1));
    TData data(reg, L"fo", L"fi", keys);
    data.ReadAllConfig();
    EXPECT_FALSE(reg.keyExists(keys.legacy));
    data.F_FI.F_ReadOnly = cbChecked;
    data.F_FI.F_Filter.F_Hidden = cbGrayed;
    // Stored as REG_BINARY: the double 45123.75 is 0x40E6087800000000, which reg.exe prints as its
    // bytes in little-endian order, 000000007808E640.
    data.F_FI.F_CreatedValue = 45123.75;
    // -2 as a DWORD is 0xfffffffe.
    data.F_FI.F_OffsetDay = -2;
    data.F_FI.F_Filter.F_NameList = {L"*.tmp", L"C:\\Temp\\*.bak", L"~*"};
    data.F_FO.F_Filter.F_NameList = {L"C:\\Windows"};
    data.F_Settings.F_PosMN = PosToString(120, 340, 0, 0);
    data.WriteAllConfig();

    const std::string out = regQuery();
    const std::string root = "HKEY_CURRENT_USER\\" +
                             std::string(keys.root.begin(), keys.root.end());
    // Each expectation carries its surrounding newlines so a value name cannot match as the tail
    // of a longer name.
    const std::vector<std::string> expectations = {
        "\n" + root + "\n    Version    REG_SZ    8.0b\n\n",
        "\n" + root + "\\File Settings\n",
        "\n    ReadOnly    REG_DWORD    0x1\n",
        "\n    !Hidden    REG_DWORD    0x2\n",
        "\n    CreatedValue    REG_BINARY    000000007808E640\n",
        "\n    OffsetDay    REG_DWORD    0xfffffffe\n",
        "\n    !NameInclude    REG_DWORD    0x1\n",
        "\n" + root +
            "\\File Settings\\List\n    List0    REG_SZ    *.tmp\n"
            "    List1    REG_SZ    C:\\Temp\\*.bak\n    List2    REG_SZ    ~*\n\n",
        "\n" + root + "\\Folder Settings\\List\n    List0    REG_SZ    C:\\Windows\n\n",
        "\n    Offset    REG_DWORD    0x0\n",
        "\n    PosMN    REG_SZ    120,340,0,0\n",
        "\n    OtherIcon    REG_DWORD    0x1\n",
    };
    for (const std::string& expected : expectations) {
        EXPECT_NE(out.find(expected), std::string::npos) << "missing:\n"
                                                         << expected << "\nin:\n"
                                                         << out;
    }
    // Six keys: the root, three option keys and two lists.
    size_t keyLines = 0;
    // Counts lines that start with the hive name, which reg query /s prints once per key.
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("HKEY_CURRENT_USER\\", 0) == 0) ++keyLines;
    EXPECT_EQ(keyLines, 6u) << out;

    // A later write with one entry leaves only List0.
    data.F_FI.F_Filter.F_NameList = {L"only"};
    // Rewriting with a shorter list must drop List1 and List2 left by the three-entry write.
    data.WriteFileConfig();
    EXPECT_EQ(reg.valueNames(keys.fileSettings() + L"\\List"), std::vector<std::wstring>{L"List0"});
}

TEST_F(RealRegistryStore, ValuesOfTheWrongTypeOrSizeAreSkipped) {
    // Written with the raw API, as another program might have left them.
    HKEY key = nullptr;
    const std::wstring file = keys.fileSettings();
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, file.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // sizeof text is 4 bytes: the digit and its terminator, a string where the reader gets no
    // DWORD.
    const wchar_t text[] = L"1";
    RegSetValueExW(key, L"SubDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    // Seven bytes where a double needs eight.
    const BYTE seven[7] = {1, 2, 3, 4, 5, 6, 7};
    RegSetValueExW(key, L"CreatedValue", 0, REG_BINARY, seven, sizeof seven);
    const BYTE qword[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    RegSetValueExW(key, L"DateTime", 0, REG_QWORD, qword, sizeof qword);
    const DWORD three = 3, one = 1;
    // Archive and Limit are well-formed four-byte DWORDs, the contrast to the three values above.
    RegSetValueExW(key, L"Archive", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), 4);
    RegSetValueExW(key, L"Limit", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);

    TData data(reg, L"fo", L"fi", keys);
    // The constructor's CreatedValue, kept so the check can show the seven-byte value left it
    // unchanged.
    const TDateTime start = data.F_FI.F_CreatedValue;
    data.ReadAllConfig();
    EXPECT_FALSE(data.F_FI.F_SubDir);
    EXPECT_FALSE(data.F_FI.F_DateTime);
    EXPECT_EQ(data.F_FI.F_CreatedValue, start);
    EXPECT_EQ(data.F_FI.F_Archive, cbGrayed);
    EXPECT_TRUE(data.F_FI.F_Limit);
}

}  // namespace
}  // namespace korv
