// The run environment: the one object through which the intake, the main
// window, the engine and the report views exchange state. F_Int fields: what
// the intake learned about the selection; F_Run: state and counters of a run;
// F_Log: the item just processed; F_Cur: the snapshot of the current item.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "core/fixed_dates.h"
#include "core/options.h"
#include "core/photo_date_source.h"
#include "sys/clock.h"
#include "sys/date_format.h"
#include "sys/file_system.h"
#include "sys/time_zone.h"

namespace korv {

// ---- Attribute index -----------------------------------------------------
// Operations that pick one attribute by number use this order.
inline constexpr int kAttrIndexReadOnly = 0;
inline constexpr int kAttrIndexArchive = 1;
inline constexpr int kAttrIndexSystem = 2;
inline constexpr int kAttrIndexHidden = 3;
inline constexpr int kAttrIndexCompressed = 4;
inline constexpr int kAttrIndexNotIndexed = 5;
inline constexpr int kAttrIndexCount = 6;

struct AttributeIndexEntry {
    uint32_t bit;
    wchar_t letter;
};
inline constexpr AttributeIndexEntry kAttributeIndex[kAttrIndexCount] = {
    {0x1, L'R'}, {0x20, L'A'}, {0x4, L'S'}, {0x2, L'H'}, {0x800, L'C'}, {0x2000, L'I'},
};

// True when the bit of attribute `index` (0..5) is set in `word`; false for an
// index outside the table.
bool AttributeIsSet(int index, uint32_t word);

// ---- Helpers shared by the snapshot and its users -------------------------

// The volume test: true only when the volume of `drivePart` ("C:",
// "\\server\share", with or without a trailing delimiter) reports the
// file-system name "NTFS" exactly. A failing query answers false.
bool IsNTFSVolume(FileSystem& fs, const std::wstring& drivePart);

// A UTC file time as local time, with the zone's rules for the stamp's own
// date, milliseconds included. False when the conversion fails; `out` is
// then left alone.
bool FileTimeToLocalDateTime(TimeZone& tz, FileTime utc, TDateTime& out);

// The stamp text of a log field: short date, one space, short time, in the
// format handed in (the user's locale on Windows, "dd.mm.yyyy hh:nn" in the
// native build). A value that names no date gives "-", the text of an empty
// log field.
std::wstring FormatLogDateTime(DateFormat& format, TDateTime value);

// What a snapshot reads the file system through.
struct SnapshotServices {
    FileSystem& fs;
    TimeZone& tz;
    PhotoDateSource& photos;
};

// ---- Failure reason --------------------------------------------------------

// The step of an item's write sequence that failed.
// UndoJournal: the old values could not be recorded, so nothing was written.
enum class FailStep : uint8_t {
    None,
    Attributes,
    Compression,
    TimeStamps,
    PhotoDate,
    NameCase,
    UndoJournal
};

// Why the item just processed failed, kept as data so that the log and the
// detailed report each show it in their place (engine/failure_reason.h
// formats it).
struct TFailReason {
    FailStep step = FailStep::None;  // None: the item did not fail
    uint32_t systemError = 0;        // the system's error code; 0 when it gave none
    std::wstring systemText;         // the system's own message for systemError
    // The photo store's PhotoFailure (engine/photo_date_writer.h) for the
    // photo step; 0 is PhotoFailure::None.
    uint8_t photoKind = 0;
    bool stampOutOfRange = false;  // a new time stamp could not be built
    std::wstring note;             // a reason already in words (an undo's)
    bool failed() const { return step != FailStep::None; }
    bool operator==(const TFailReason&) const = default;
};

// ---- TAnalyzer -----------------------------------------------------------
// Merges the attribute words of several items into tri-state values: checked
// when a bit is set in every item, unchecked when clear in every one, grayed
// when they differ or no item was added.
struct TAnalyzer {
    TCheckBoxState F_ReadOnly = cbGrayed;
    TCheckBoxState F_Archive = cbGrayed;
    TCheckBoxState F_Hidden = cbGrayed;
    TCheckBoxState F_System = cbGrayed;
    TCheckBoxState F_Compress = cbGrayed;  // bit 0x800
    TCheckBoxState F_Index = cbGrayed;     // bit 0x2000, not content-indexed
    uint32_t F_Counter = 0;

    void Add(uint32_t mask);
};

// ---- TEnv ----------------------------------------------------------------
class TEnv {
public:
    // The two hints are the catalogue's texts of MSG_FODefaultHint and
    // MSG_FIDefaultHint. F_RunMNTimer starts at StartTime: the environment is
    // created at start-up, and RunInitialze takes the clock at every run.
    explicit TEnv(std::wstring foDefaultHint = L"Configure options to be applied on folders",
                  std::wstring fiDefaultHint = L"Configure options to be applied on files");

    std::wstring F_IntFORoot;
    std::wstring F_IntFIRoot;
    int32_t F_IntFONum = 0;
    int32_t F_IntFINum = 0;
    int32_t F_IntVerb = -1;
    bool F_IntNTFS = false;
    std::vector<std::wstring> F_IntItems;
    std::wstring F_IntWMCopyData;
    std::wstring F_IntPicked;
    uint64_t F_RunFISize = 0;
    bool F_RunApplyQuit = false;
    bool F_RunChanged = false;
    bool F_RunSimulate = false;
    bool F_RunCanceled = false;
    bool F_RunProcessing = false;
    bool F_RunStartInit = false;
    uint32_t F_RunFIFailed = 0;
    uint32_t F_RunFOFailed = 0;
    uint32_t F_RunFISuccess = 0;
    uint32_t F_RunFOSuccess = 0;
    uint32_t F_RunFIExclude = 0;
    uint32_t F_RunFOExclude = 0;
    // Photos a real run changed without keeping their originals for undo.
    uint32_t F_RunPhotosWithoutUndo = 0;
    TDateTime F_RunMNTimer = StartTime();
    bool F_LogSuccess = false;
    std::wstring F_LogName = L"-";
    std::wstring F_LogCase_N = L"-";
    std::wstring F_LogAttributes_O = L"-";
    std::wstring F_LogAttributes_N = L"-";
    std::wstring F_LogCreatedDT_O = L"-";
    std::wstring F_LogCreatedDT_N = L"-";
    std::wstring F_LogModifiedDT_O = L"-";
    std::wstring F_LogModifiedDT_N = L"-";
    std::wstring F_LogAccessedDT_O = L"-";
    std::wstring F_LogAccessedDT_N = L"-";
    std::wstring F_LogPhotoDT_O = L"-";
    std::wstring F_LogPhotoDT_N = L"-";
    TFailReason F_LogReason;  // why the item failed, when F_LogSuccess is false
    // What the log adds after the item, succeeded or failed: the photo dates
    // its write left as they were on purpose. Empty for nothing.
    std::wstring F_LogNote;
    bool F_LogWithoutUndo = false;  // its photo was changed without undo
    std::wstring F_CurName = L"-";
    TDateTime F_CurCreatedValue = StartTime();
    TDateTime F_CurModifiedValue = StartTime();
    TDateTime F_CurAccessedValue = StartTime();
    TDateTime F_CurPhotoValue = StartTime();
    uint32_t F_CurAttributes = 0;
    // The full 64-bit size (files of 4 GiB and more are common); the intake
    // total and the size filter use all of it.
    uint64_t F_CurSize = 0;
    bool F_CurIsFile = false;
    bool F_CurIsPhoto = false;
    bool F_CurHasExif = false;
    // The photo's date tag lay inside the accepted window, so F_CurPhotoValue
    // holds the photo's own date; otherwise it is the StartTime placeholder.
    bool F_CurPhotoAccepted = false;
    bool F_CurReadOnly = false;
    bool F_CurHidden = false;
    bool F_CurArchive = false;
    bool F_CurSystem = false;
    bool F_CurCompress = false;
    bool F_CurIndex = false;
    bool F_CurDirDot = false;

    // Clears the log fields before an item is processed.
    void LogInitialize();
    // Prepares the run state at the start of a run; F_RunSimulate,
    // F_RunChanged and F_RunStartInit stay as they are.
    void RunInitialze(Clock& clock);
    // Takes the snapshot of the file or folder at the full path `Name`. A path
    // that cannot be found leaves attribute word 0, size 0, not a file, and
    // all four dates at StartTime. Never throws for a platform failure.
    void CurInitialize(const std::wstring& Name, const SnapshotServices& services);
    // The same snapshot from the directory entry of `Name` that a folder
    // search has just returned, without looking the item up again.
    void CurInitialize(const std::wstring& Name, const FindData& entry,
                       const SnapshotServices& services);

private:
    void CurReset(const std::wstring& Name);
    void CurFill(const std::wstring& Name, const FindData& entry, const SnapshotServices& services);
};

}  // namespace korv
