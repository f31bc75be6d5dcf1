// The file and folder filters: name exception lists, date, size and
// attribute conditions, tested on the snapshot of one item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "engine/wildcard_mask.h"

namespace korv {

// What the filters read of an item's snapshot.
struct FilterFacts {
    std::wstring name;  // full path
    TDateTime created = 0, modified = 0, accessed = 0;
    uint64_t size = 0;
    uint32_t attributes = 0;
};

// Entries of a file exception list: an optional folder mask and a name mask
// ("*.tmp", "C:\Photos*\*.jpg"). An entry without a folder part applies in
// every folder. Compiled once per run, so that a malformed entry stops the
// run before any item is touched instead of in the middle of it.
class FileExceptionList {
public:
    bool Compile(const std::vector<std::wstring>& entries, MaskError& error);
    // True when the file at `path` matches at least one entry.
    bool Matches(const std::wstring& path) const;

private:
    struct Entry {
        WildcardMask folder, name;
    };
    std::vector<Entry> entries_;
};

// Entries of a folder exception list: masks over the whole folder path.
class FolderExceptionList {
public:
    bool Compile(const std::vector<std::wstring>& entries, MaskError& error);
    bool Matches(const std::wstring& path) const;

private:
    std::vector<WildcardMask> masks_;
};

// Date, size and attribute conditions of the file filter; true when the
// item passes all that are switched on. Sizes are compared in 64 bits.
bool FileFilterPasses(const TFIF& filter, const FilterFacts& item);
// Date and attribute conditions of the folder filter.
bool FolderFilterPasses(const TFOF& filter, const FilterFacts& item);

// The inclusion test: the exception list in its include or exclude mode,
// then the conditions.
bool FileIncluded(const TFIF& filter, const FileExceptionList& exceptions, const FilterFacts& item);
bool FolderIncluded(const TFOF& filter, const FolderExceptionList& exceptions,
                    const FilterFacts& item);

}  // namespace korv
