// The configuration store: the option records and the global settings in the
// current user's registry, one key per record. The operations of TData
// (core/data.h) are built from these.
//
// Reading never fails: a missing key or value leaves the field as it is, and
// so does a value of the wrong type or size or a date that is no calendar
// date. A tri-state outside 0..2 reads as cbGrayed and a code that its list
// does not hold as the field's default, so a damaged configuration neither
// breaks a window nor makes a run change what the user did not choose.
//
// Writing replaces a key's content without ever removing it first: the new
// values are written over the old ones, and only when every write succeeded
// are the values and sub-keys that are no longer listed removed. A failure
// part-way therefore leaves the earlier settings (partly updated) in place
// instead of none.
#pragma once

#include <string>

#include "core/options.h"
#include "sys/registry.h"

namespace korv {

inline constexpr wchar_t kConfigVersion[] = L"8.0b";

// Where the store keeps its keys, below HKEY_CURRENT_USER. Tests move the
// root to a key of their own.
struct ConfigKeys {
    std::wstring root = L"Software\\Korvane";
    std::wstring legacy = L"Software\\Velden's Software";  // deleted, never read

    std::wstring fileSettings() const { return root + L"\\File Settings"; }
    std::wstring folderSettings() const { return root + L"\\Folder Settings"; }
    std::wstring globalSettings() const { return root + L"\\Global Settings"; }
};

// The sub-key of the file and folder keys that holds the exception list.
inline constexpr wchar_t kListKey[] = L"List";

void ReadSettingsKey(Registry& registry, const std::wstring& key, TSettings& settings);
// The exception list entries are appended to the filter's F_NameList.
void ReadFolderKey(Registry& registry, const std::wstring& key, TFO& fo);
void ReadFileKey(Registry& registry, const std::wstring& key, TFI& fi);

// False when the key could not be written completely (see above).
bool WriteSettingsKey(Registry& registry, const std::wstring& key, const TSettings& settings);
bool WriteFolderKey(Registry& registry, const std::wstring& key, const TFO& fo);
bool WriteFileKey(Registry& registry, const std::wstring& key, const TFI& fi);

// Deletes the legacy key and stamps "Version" in the root key.
void MigrateConfig(Registry& registry, const ConfigKeys& keys);

}  // namespace korv
