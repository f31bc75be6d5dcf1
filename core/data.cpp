/*
 * Keeps the option records and the run environment together, and forwards each read or write to
 * the store functions of core/config_store.h. Each record is paired with its own key path, built
 * from keys_.
 */
#include "core/data.h"

#include <utility>

namespace korv {

TData::TData(Registry& registry, std::wstring foDefaultHint, std::wstring fiDefaultHint,
             ConfigKeys keys)
    : F_Env(std::move(foDefaultHint), std::move(fiDefaultHint)),
      registry_(registry),
      keys_(std::move(keys)) {}

void TData::ReadAllConfig() {
    // Migration runs first, so the legacy key is gone and "Version" is stamped before any record
    // is read.
    MigrateAllConfig();
    ReadSettingsConfig();
    ReadFolderConfig();
    ReadFileConfig();
}

void TData::ReadSettingsConfig() { ReadSettingsKey(registry_, keys_.globalSettings(), F_Settings); }
void TData::ReadFolderConfig() { ReadFolderKey(registry_, keys_.folderSettings(), F_FO); }
void TData::ReadFileConfig() { ReadFileKey(registry_, keys_.fileSettings(), F_FI); }

void TData::WriteAllConfig() {
    // The save flags are taken from F_Settings in memory, not from the stored key. Clearing one
    // skips that key, and its stored content stays as it was.
    if (F_Settings.F_FileSave) WriteFileConfig();
    if (F_Settings.F_FolderSave) WriteFolderConfig();
    WriteSettingsConfig();
}

// The store reports nothing to the user: a key that could not be written
// keeps its earlier content (see core/config_store.h).
void TData::WriteSettingsConfig() {
    WriteSettingsKey(registry_, keys_.globalSettings(), F_Settings);
}
void TData::WriteFolderConfig() { WriteFolderKey(registry_, keys_.folderSettings(), F_FO); }
void TData::WriteFileConfig() { WriteFileKey(registry_, keys_.fileSettings(), F_FI); }

void TData::MigrateAllConfig() { MigrateConfig(registry_, keys_); }

}  // namespace korv
