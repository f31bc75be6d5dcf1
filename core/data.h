// TData: the one object that owns the option records and the run environment
// for the life of the process, and saves and restores them in the registry.
#pragma once

#include <string>

#include "core/config_store.h"
#include "core/env.h"
#include "core/options.h"
#include "sys/registry.h"

namespace korv {

class TData {
public:
    // The two texts are MSG_FODefaultHint and MSG_FIDefaultHint for TEnv.
    // `keys` moves the store (tests use a key of their own).
    explicit TData(Registry& registry,
                   std::wstring foDefaultHint = L"Configure options to be applied on folders",
                   std::wstring fiDefaultHint = L"Configure options to be applied on files",
                   ConfigKeys keys = {});
    TData(const TData&) = delete;
    TData& operator=(const TData&) = delete;

    // Created in this order, destroyed in the reverse.
    TSettings F_Settings;
    TFO F_FO;
    TFI F_FI;
    TEnv F_Env;

    // MigrateAllConfig, then the global settings, the folder and the file
    // options. Missing keys and values leave the records as they are.
    void ReadAllConfig();
    void ReadSettingsConfig();
    void ReadFolderConfig();
    void ReadFileConfig();

    // The file options if F_FileSave, the folder options if F_FolderSave,
    // and always the global settings.
    void WriteAllConfig();
    void WriteSettingsConfig();
    void WriteFolderConfig();
    void WriteFileConfig();

    // Deletes the key of older versions and stamps "Version".
    void MigrateAllConfig();

    const ConfigKeys& keys() const { return keys_; }

private:
    Registry& registry_;
    ConfigKeys keys_;
};

}  // namespace korv
