/*
 * Fills a fresh run environment from a hand-over string and derives the initial file and folder
 * options from the selected items. TakeSelection parses the string, then walks the paths in order:
 * drive roots are only counted as folders, every other path is snapshotted through
 * env.CurInitialize and counted as file or folder. The F_Cur* fields of env hold only the latest
 * snapshot, so each helper that reads them must follow the CurInitialize of the item it means.
 */
#include "core/intake.h"

#include "core/path_parts.h"

namespace korv {

namespace {

// Snapshot flags are two-state, so this never yields cbGrayed.
TCheckBoxState fromFlag(bool set) { return set ? cbChecked : cbUnchecked; }

template <typename Record>
void attributesFromSnapshot(Record& r, const TEnv& env) {
    r.F_ReadOnly = fromFlag(env.F_CurReadOnly);
    r.F_Archive = fromFlag(env.F_CurArchive);
    r.F_System = fromFlag(env.F_CurSystem);
    r.F_Hidden = fromFlag(env.F_CurHidden);
    r.F_Compress = fromFlag(env.F_CurCompress);
    r.F_Index = fromFlag(env.F_CurIndex);
}

template <typename Record>
void attributesFromAnalyzer(Record& r, const TAnalyzer& a) {
    r.F_ReadOnly = a.F_ReadOnly;
    r.F_Archive = a.F_Archive;
    r.F_System = a.F_System;
    r.F_Hidden = a.F_Hidden;
    r.F_Compress = a.F_Compress;
    r.F_Index = a.F_Index;
}

template <typename Record>
void attributesGrayed(Record& r) {
    r.F_ReadOnly = r.F_Archive = r.F_System = r.F_Hidden = r.F_Compress = r.F_Index = cbGrayed;
}

template <typename Record>
void datesFromSnapshot(Record& r, const TEnv& env) {
    r.F_CreatedValue = env.F_CurCreatedValue;
    r.F_ModifiedValue = env.F_CurModifiedValue;
    r.F_AccessedValue = env.F_CurAccessedValue;
}

template <typename Record>
void datesAtStart(Record& r) {
    r.F_CreatedValue = r.F_ModifiedValue = r.F_AccessedValue = StartTime();
}

bool photoCondition(const TEnv& env) { return env.F_CurIsPhoto && env.F_CurHasExif; }

// What a drive root or an empty selection offers: nothing to take over.
void fileOptionsUntaken(TFI& fi) {
    attributesGrayed(fi);
    datesAtStart(fi);
    fi.F_PhotoValue = StartTime();
}

void folderOptionsUntaken(TFO& fo) {
    attributesGrayed(fo);
    datesAtStart(fo);
}

// The folder options from the item at `path`. A drive root has no entry a
// search can find; its snapshot would offer "clear" for every attribute, so
// it offers nothing, as a selected drive root does.
void folderOptionsFrom(const std::wstring& path, TEnv& env, TFO& fo,
                       const SnapshotServices& services) {
    if (IsDriveRoot(path)) {
        folderOptionsUntaken(fo);
        return;
    }
    env.CurInitialize(path, services);
    attributesFromSnapshot(fo, env);
    datesFromSnapshot(fo, env);
}

}  // namespace

// Scans once, copying text; e.g. "%d of 100%%" with 3 gives "3 of 100%". A second "%d", a "%"
// before any other character and a trailing "%" are copied unchanged.
std::wstring FormatCount(const std::wstring& format, int count) {
    std::wstring out;
    bool replaced = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            if (format[i + 1] == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            if (format[i + 1] == L'd' && !replaced) {
                out += std::to_wstring(count);
                replaced = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

IntakeResult TakeSelection(const std::wstring& handover, TEnv& env, TFI& fi, TFO& fo,
                           const SnapshotServices& services, const SelectionHints& hints) {
    IntakeResult result;
    // F_IntVerb is set from the parse below, so any value other than -1 means a selection was
    // already taken; returning before any write keeps env and both records unchanged, as does a
    // failed parse.
    if (env.F_IntVerb != -1) {
        result.error = HandoverError::AlreadyTaken;
        return result;
    }
    const HandoverParse parse = ParseHandover(handover);
    if (!parse.ok()) {
        result.error = parse.error;
        return result;
    }
    const Handover& h = parse.handover;

    env.F_IntFINum = 0;
    env.F_IntFONum = 0;
    TAnalyzer files, folders;
    env.F_IntWMCopyData = handover;
    env.F_IntVerb = h.verb;
    env.F_IntPicked = h.picked;

    bool drive = false;
    for (const std::wstring& path : h.paths) {
        env.F_IntItems.push_back(path);
        // Queried only until one path's volume reports NTFS; after that the flag stays true.
        if (!env.F_IntNTFS) env.F_IntNTFS = IsNTFSVolume(services.fs, DrivePart(path));
        // A drive root is counted as a folder, without a snapshot or an analyzer entry.
        if (IsDriveRoot(path)) {
            ++env.F_IntFONum;
            env.F_IntFORoot = path;
            drive = true;
            continue;
        }
        // drive reflects only the last path: "0|D:\|C:\a.txt|" ends with it false.
        drive = false;
        env.CurInitialize(path, services);
        if (env.F_CurIsFile) {
            // Added to, not reset, which relies on env being fresh.
            env.F_RunFISize += env.F_CurSize;
            env.F_IntFIRoot = path;
            ++env.F_IntFINum;
            // Analyzers are fed only for verb 0.
            if (h.verb == kVerbChange) files.Add(env.F_CurAttributes);
        } else {
            env.F_IntFORoot = path;
            ++env.F_IntFONum;
            if (h.verb == kVerbChange) folders.Add(env.F_CurAttributes);
        }
    }
    result.lastWasDriveRoot = drive;

    // With several items the root field becomes the hint text, e.g. three files give "3 files are
    // selected"; with one item it keeps the path that the branches below pass to CurInitialize.
    if (env.F_IntFINum > 1) env.F_IntFIRoot = FormatCount(hints.files, env.F_IntFINum);
    if (env.F_IntFONum > 1) env.F_IntFORoot = FormatCount(hints.folders, env.F_IntFONum);

    // Verb 2 leaves fi and fo as the caller passed them.
    if (h.verb != kVerbUseSaved) {
        // A trailing drive root discards whatever the other items would offer.
        if (drive) {
            fileOptionsUntaken(fi);
            folderOptionsUntaken(fo);
        } else {
            if (env.F_IntFINum == 0) {
                fileOptionsUntaken(fi);
            } else if (env.F_IntFINum == 1) {
                // The loop may have snapshotted later paths after this file, so it is read again.
                env.CurInitialize(env.F_IntFIRoot, services);
                attributesFromSnapshot(fi, env);
                datesFromSnapshot(fi, env);
                if (photoCondition(env)) fi.F_PhotoValue = env.F_CurPhotoValue;
            } else {
                attributesFromAnalyzer(fi, files);
                datesAtStart(fi);
                // env still holds the snapshot of the last path, so the photo value resets only
                // when that item is a photo with EXIF.
                if (photoCondition(env)) fi.F_PhotoValue = StartTime();
            }

            if (env.F_IntFONum == 1) {
                // The single folder may be a drive root named earlier in the selection, which
                // folderOptionsFrom leaves untaken.
                folderOptionsFrom(env.F_IntFORoot, env, fo, services);
            } else if (env.F_IntFONum > 1) {
                attributesFromAnalyzer(fo, folders);
                datesAtStart(fo);
            }

            if (h.verb == kVerbUseCurrent) {
                const bool pickedIsRoot = IsDriveRoot(h.picked);
                // One snapshot of the picked item serves both pages and overrides the values
                // derived above wherever the selection holds items of that kind.
                if (!pickedIsRoot) env.CurInitialize(h.picked, services);
                if (env.F_IntFONum > 0) {
                    if (pickedIsRoot) {
                        folderOptionsUntaken(fo);
                    } else {
                        attributesFromSnapshot(fo, env);
                        datesFromSnapshot(fo, env);
                    }
                }
                if (env.F_IntFINum > 0) {
                    if (pickedIsRoot) {
                        // A picked drive root grays the file attributes and dates but, unlike
                        // fileOptionsUntaken, leaves the photo value as derived above.
                        attributesGrayed(fi);
                        datesAtStart(fi);
                    } else {
                        attributesFromSnapshot(fi, env);
                        datesFromSnapshot(fi, env);
                        if (photoCondition(env)) fi.F_PhotoValue = env.F_CurPhotoValue;
                    }
                }
            }
        }
    }

    // Only a verb-0 selection of at most one file and one folder leaves F_RunChanged as it was.
    if (env.F_IntFONum > 1 || env.F_IntFINum > 1 || h.verb > 0) env.F_RunChanged = true;
    return result;
}

}  // namespace korv
