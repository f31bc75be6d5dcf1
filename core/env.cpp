/*
 * Builds TEnv's per-item snapshot and its log and run state, along with the helpers they share for
 * attribute bits, volume type and local time stamps. CurInitialize either looks an item up by path
 * or takes an entry that a folder search already returned. Both paths end in CurFill, which first
 * calls CurReset so that no field of the previous item survives. TAnalyzer folds the attribute
 * words of many items into tri-states.
 */
#include "core/env.h"

#include "core/path_parts.h"

namespace korv {

bool AttributeIsSet(int index, uint32_t word) {
    if (index < 0 || index >= kAttrIndexCount) return false;
    return (word & kAttributeIndex[index].bit) != 0;
}

bool IsNTFSVolume(FileSystem& fs, const std::wstring& drivePart) {
    if (drivePart.empty()) return false;
    std::wstring root = drivePart;
    // The query is handed a root path ending in a delimiter: "C:" becomes "C:\".
    if (root.back() != L'\\' && root.back() != L'/') root += L'\\';
    std::wstring name;
    if (fs.volumeFileSystemName(root, name) != err::kSuccess) return false;
    return name == L"NTFS";
}

bool FileTimeToLocalDateTime(TimeZone& tz, FileTime utc, TDateTime& out) {
    SystemTime local;
    if (!tz.utcToLocal(utc, local)) return false;
    // SystemTimeToDateTime writes out only on success, so a failure at either step leaves out as
    // it was.
    return SystemTimeToDateTime(local, out);
}

std::wstring FormatLogDateTime(DateFormat& format, TDateTime value) {
    SystemTime st;
    if (!DecodeDateTime(value, st)) return L"-";
    return format.shortDate(st) + L" " + format.shortTime(st);
}

void TAnalyzer::Add(uint32_t mask) {
    ++F_Counter;
    // The pointers follow kAttributeIndex order, where System comes before Hidden, not the order
    // in which the fields are declared.
    TCheckBoxState* states[kAttrIndexCount] = {&F_ReadOnly, &F_Archive,  &F_System,
                                               &F_Hidden,   &F_Compress, &F_Index};
    for (int i = 0; i < kAttrIndexCount; ++i) {
        const bool set = AttributeIsSet(i, mask);
        TCheckBoxState& s = *states[i];
        // The first item sets each state outright; a later item that disagrees grays it, and
        // cbGrayed never turns back. For example, read-only set, then clear, then set again stays
        // grayed.
        if (F_Counter == 1)
            s = set ? cbChecked : cbUnchecked;
        else if ((s == cbChecked && !set) || (s == cbUnchecked && set))
            s = cbGrayed;
    }
}

TEnv::TEnv(std::wstring foDefaultHint, std::wstring fiDefaultHint)
    : F_IntFORoot(std::move(foDefaultHint)), F_IntFIRoot(std::move(fiDefaultHint)) {}

void TEnv::LogInitialize() {
    F_LogSuccess = false;
    for (std::wstring* f :
         {&F_LogName, &F_LogCase_N, &F_LogAttributes_O, &F_LogAttributes_N, &F_LogCreatedDT_O,
          &F_LogCreatedDT_N, &F_LogModifiedDT_O, &F_LogModifiedDT_N, &F_LogAccessedDT_O,
          &F_LogAccessedDT_N, &F_LogPhotoDT_O, &F_LogPhotoDT_N})
        *f = L"-";
    F_LogReason = TFailReason{};
    F_LogNote.clear();
}

void TEnv::RunInitialze(Clock& clock) {
    F_RunFISize = 0;
    F_RunApplyQuit = false;
    F_RunCanceled = false;
    F_RunProcessing = true;
    F_RunFIFailed = F_RunFOFailed = 0;
    F_RunFISuccess = F_RunFOSuccess = 0;
    F_RunFIExclude = F_RunFOExclude = 0;
    TDateTime now;
    // A failed conversion keeps F_RunMNTimer from the previous run, or StartTime.
    if (SystemTimeToDateTime(clock.localNow(), now)) F_RunMNTimer = now;
}

void TEnv::CurReset(const std::wstring& Name) {
    F_CurName = Name;
    F_CurCreatedValue = F_CurModifiedValue = F_CurAccessedValue = F_CurPhotoValue = StartTime();
    F_CurAttributes = 0;
    F_CurSize = 0;
    F_CurIsFile = F_CurIsPhoto = F_CurHasExif = F_CurPhotoAccepted = false;
    // Set from the name alone, so a dot entry that cannot be found is still marked.
    F_CurDirDot = Name == L"." || Name == L"..";
    F_CurReadOnly = F_CurArchive = F_CurSystem = F_CurHidden = F_CurCompress = F_CurIndex = false;
}

void TEnv::CurInitialize(const std::wstring& Name, const SnapshotServices& services) {
    // A selected name never holds a wildcard; one that does must not snapshot
    // whichever entry the pattern happens to match first.
    const bool wildcard = NamePart(Name).find_first_of(L"*?") != std::wstring::npos;
    FindData entry;
    bool found = false;
    if (!wildcard && !Name.empty()) {
        ErrorCode error = err::kSuccess;
        // The search is closed as soon as its one entry is read.
        found = services.fs.findFirst(Name, entry, error) != nullptr;
    }
    if (found)
        CurFill(Name, entry, services);
    else
        CurReset(Name);
}

void TEnv::CurInitialize(const std::wstring& Name, const FindData& entry,
                         const SnapshotServices& services) {
    CurFill(Name, entry, services);
}

void TEnv::CurFill(const std::wstring& Name, const FindData& entry,
                   const SnapshotServices& services) {
    CurReset(Name);
    // The name is rebuilt from the folder part of Name and the entry's own name, so the snapshot
    // carries the name as the directory entry reports it.
    F_CurName = FolderPart(Name) + entry.name;
    F_CurAttributes = entry.attributes;
    F_CurSize = entry.size;
    F_CurIsFile = (entry.attributes & attr::kDirectory) == 0;
    F_CurReadOnly = AttributeIsSet(kAttrIndexReadOnly, F_CurAttributes);
    F_CurArchive = AttributeIsSet(kAttrIndexArchive, F_CurAttributes);
    F_CurSystem = AttributeIsSet(kAttrIndexSystem, F_CurAttributes);
    F_CurHidden = AttributeIsSet(kAttrIndexHidden, F_CurAttributes);
    F_CurCompress = AttributeIsSet(kAttrIndexCompressed, F_CurAttributes);
    F_CurIndex = AttributeIsSet(kAttrIndexNotIndexed, F_CurAttributes);

    // Each conversion stands alone: one that fails leaves StartTime.
    FileTimeToLocalDateTime(services.tz, entry.created, F_CurCreatedValue);
    FileTimeToLocalDateTime(services.tz, entry.modified, F_CurModifiedValue);
    FileTimeToLocalDateTime(services.tz, entry.accessed, F_CurAccessedValue);

    // The extension is tested on Name as passed, and only for files, so a folder with a photo-like
    // name is never read.
    if (F_CurIsFile && HasPhotoExtension(Name)) {
        F_CurIsPhoto = true;
        PhotoDateReading reading;
        try {
            reading = services.photos.ReadPhotoDate(F_CurName);
        } catch (...) {
            // Metadata that cannot be loaded: a photo without a date tag.
            reading = PhotoDateReading{};
        }
        F_CurHasExif = reading.hasDate;
        // All three must hold: the tag exists, the source accepted it, and it lies strictly inside
        // the window. Otherwise F_CurPhotoValue keeps StartTime from CurReset.
        F_CurPhotoAccepted = reading.hasDate && reading.accepted &&
                             IsAcceptedPhotoDate(reading.value);
        if (F_CurPhotoAccepted) F_CurPhotoValue = reading.value;
    }
}

}  // namespace korv
