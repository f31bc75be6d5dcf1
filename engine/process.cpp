/*
 * Runs one pass over the selected items and, where options ask for it, their subtrees. Execute
 * compiles the exception masks and begins the undo journal for a real run. Each selected or walked
 * entry is loaded into env_ by CurInitialize, then filtered, logged and planned by ProcessFile or
 * ProcessFolder. ApplyItem computes the new stamps and writes them through WriteItemChanges.
 * env_'s current-item fields are shared state that must be set before each Process call, and
 * listeners hear Log(0) at the start, Log(1) per processed item and Log(2) at the end. The stamps
 * a run writes to a folder are remembered and set again once listing or changes inside the folder
 * have moved them.
 */
#include "engine/process.h"

#include <exception>

#include "core/path_parts.h"
#include "engine/attributes.h"
#include "engine/failure_reason.h"
#include "engine/item_writer.h"
#include "engine/stamp_computation.h"
#include "sys/text_codec.h"

namespace korv {

namespace {
bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

// Exception texts are UTF-8.
std::wstring Widen(const char* text) {
    const std::string bytes(text);
    return DecodeUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Resolved once, on first use, and used when the services carry no message table.
const TMessages& EnglishMessages() {
    static const TMessages english = ResolveMessages(nullptr);
    return english;
}

// Trailing separators are dropped and ASCII letters lowered, so "C:\Photos\" and "c:\photos" give
// the same key.
std::wstring FolderKey(std::wstring folder) {
    while (!folder.empty() && IsDelimiter(folder.back())) folder.pop_back();
    return AsciiLower(std::move(folder));
}

std::wstring MaskErrorText(const TMessages& m, const MaskError& error) {
    std::wstring text = FormatPlaceholders(m.MSG_GLRunMask,
                                           {error.mask, std::to_wstring(error.position)});
    std::wstring problem;
    switch (error.problem) {
        case MaskProblem::TooManyStars: problem = m.MSG_GLRunMaskStars; break;
        case MaskProblem::SetNotClosed: problem = m.MSG_GLRunMaskSet; break;
        case MaskProblem::None: problem = error.reason; break;
    }
    if (!problem.empty()) text += L": " + problem;
    return text;
}

// A photo whose date tag lies outside the accepted window carries StartTime
// as a placeholder: its date is unknown, is not rewritten and is no source.
bool PhotoDateKnown(const TEnv& env) { return env.F_CurHasExif && env.F_CurPhotoAccepted; }
}  // namespace

TProcess::TProcess(const TFI& fi, const TFO& fo, TEnv& env, const ProcessServices& services,
                   std::vector<RunListener*> listeners, std::function<void()> pump)
    : fi_(fi),
      fo_(fo),
      env_(env),
      services_(services),
      listeners_(std::move(listeners)),
      pump_(std::move(pump)),
      messages_(services.messages ? *services.messages : EnglishMessages()) {}

void TProcess::Pump() {
    if (pump_) pump_();
}

void TProcess::Log(int state) {
    for (RunListener* listener : listeners_) listener->Log_Messages(state);
}

RunOutcome TProcess::Execute() {
    RunOutcome outcome;
    env_.RunInitialze(services_.clock);
    // One seed per run from the performance counter; reseeding before every
    // draw would repeat draws whenever the counter has not moved.
    services_.random.seed(services_.clock.counter());
    walk_.clear();
    stampedFolders_.clear();

    // Malformed masks stop the run before any item is touched.
    MaskError maskError;
    // A mask list is compiled only when its name filter is on. Because && stops at the first
    // failure, a bad file mask leaves the folder masks uncompiled, and maskError describes the
    // file mask.
    const bool masksValid = (!fi_.F_Filter.F_Name ||
                             fileExceptions_.Compile(fi_.F_Filter.F_NameList, maskError)) &&
                            (!fo_.F_Filter.F_Name ||
                             folderExceptions_.Compile(fo_.F_Filter.F_NameList, maskError));

    // A change that could not be undone is not made: without its journal
    // a real run writes nothing.
    journaling_ = false;
    ErrorCode journalError = err::kSuccess;
    // A simulated run, a run with bad masks, or a run with no journal service never begins a
    // journal; only a failed Begin stops the run.
    if (masksValid && services_.journal && !env_.F_RunSimulate) {
        journalError = services_.journal->Begin();
        journaling_ = journalError == err::kSuccess;
    }

    Log(0);
    if (!masksValid) {
        outcome.error = MaskErrorText(messages_, maskError);
    } else if (journalError != err::kSuccess) {
        std::wstring reason = FormatPlaceholders(messages_.MSG_GLFailError,
                                                 {std::to_wstring(journalError)});
        const std::wstring text = services_.fs.errorText(journalError);
        if (!text.empty()) reason += L", " + text;
        outcome.error = FormatPlaceholders(messages_.MSG_GLRunNoUndoJournal, {reason});
    } else {
        try {
            const size_t count = env_.F_IntItems.size();
            for (size_t i = 0; i < count; ++i) {
                const std::wstring item = env_.F_IntItems[i];
                // A drive root is not processed as an item itself; only its contents are walked.
                if (IsDriveRoot(item)) {
                    ProcessTree(item);
                    continue;
                }
                // A selected item is looked up: nothing is known of it yet.
                env_.CurInitialize(item, Snapshot());
                if (env_.F_CurIsFile)
                    ProcessFile(item);
                else
                    ProcessFolder(item);
                // F_CurName may now hold the new-case path set by ApplyItem, so the descent uses
                // the folder's name as it is on disk after the rename.
                if ((fo_.F_SubDir || fi_.F_SubDir) && !env_.F_CurIsFile &&
                    MayEnter(env_.F_CurName, env_.F_CurAttributes))
                    ProcessTree(env_.F_CurName);
            }
        } catch (const std::exception& e) {
            // An exception ends the item loop, but the folder stamps and the journal's End below
            // still run.
            outcome.error = FormatPlaceholders(messages_.MSG_GLRunEnded, {Widen(e.what())});
        }
        RestampAll();
        if (journaling_) services_.journal->End();
    }
    journaling_ = false;
    walk_.clear();
    env_.F_RunProcessing = false;
    Log(2);
    return outcome;
}

bool TProcess::MayEnter(const std::wstring& folder, uint32_t attributes) {
    // A folder that is not a reparse point is always entered; a link whose target cannot be
    // resolved is never entered.
    if ((attributes & attr::kReparsePoint) == 0) return true;
    // A link: enter it only when it leads to none of the folders the walk is
    // already inside, so that a link to an ancestor cannot loop.
    std::wstring target;
    if (services_.fs.finalPath(folder, target) != err::kSuccess) return false;
    target = AsciiLower(target);
    // Each frame's final path is resolved once and cached, falling back to the frame's own path
    // when resolving fails. At the top level walk_ is empty, so any resolvable link is entered.
    for (Frame& frame : walk_) {
        if (!frame.resolved) {
            std::wstring resolved;
            frame.finalPath = AsciiLower(
                services_.fs.finalPath(frame.path, resolved) == err::kSuccess ? resolved
                                                                              : frame.path);
            frame.resolved = true;
        }
        if (frame.finalPath == target) return false;
    }
    return true;
}

void TProcess::ProcessTree(const std::wstring& folder) {
    Pump();
    std::wstring dir = folder;
    // The trailing separator lets entry names be appended directly; frame.path below drops it
    // again.
    if (dir.empty() || !IsDelimiter(dir.back())) dir += L'\\';

    FindData entry;
    ErrorCode error = err::kSuccess;
    std::unique_ptr<DirSearch> search = services_.fs.findFirst(dir + L"*.*", entry, error);
    // A folder that cannot be listed gets no frame and no restamp.
    if (!search) return;
    Frame frame;
    frame.path = dir.substr(0, dir.size() - 1);
    walk_.push_back(std::move(frame));
    // Listing a folder may move its access time.
    FolderChanged(dir);
    bool more = true;
    while (!env_.F_RunCanceled && more) {
        // Cancellation is checked before each entry. The journal's own folder and everything under
        // it are skipped, so the run never changes its undo copies.
        if (!IsDotEntry(entry.name) && !InJournalFolder(dir + entry.name)) {
            const std::wstring path = dir + entry.name;
            // The search has just read the entry: its snapshot needs no look-up.
            env_.CurInitialize(path, entry, Snapshot());
            // Points at the search's current entry only while this entry is processed, so the
            // journal's Intent can use it; it is cleared before recursing because the nested walk
            // has its own entry.
            walkEntry_ = &entry;
            if (env_.F_CurIsFile) {
                // Files are processed only with the file option on and folders only with the
                // folder option on, but either option makes the walk descend.
                if (fi_.F_SubDir) ProcessFile(path);
            } else if (fo_.F_SubDir) {
                ProcessFolder(path);
            }
            walkEntry_ = nullptr;
            if (!env_.F_CurIsFile && (fi_.F_SubDir || fo_.F_SubDir) &&
                MayEnter(env_.F_CurName, env_.F_CurAttributes))
                ProcessTree(env_.F_CurName);
        }
        more = search->next(entry);
    }
    // The search is released before the frame is popped and the folder's times are set again.
    search.reset();
    walk_.pop_back();
    // Everything inside is done: the folder's own stamps go back to what
    // the run wrote and reported.
    RestampFolder(dir);
}

bool TProcess::InJournalFolder(const std::wstring& path) const {
    if (!services_.journal) return false;
    const std::wstring root = AsciiLower(services_.journal->Folder());
    if (root.empty()) return false;
    const std::wstring lower = AsciiLower(path);
    // The character after the root must be a separator, so with root "c:\j", "c:\j\a" matches and
    // "c:\jx" does not.
    return lower.compare(0, root.size(), root) == 0 &&
           (lower.size() == root.size() || IsDelimiter(lower[root.size()]));
}

void TProcess::RememberFolderStamps(const std::wstring& path, const StampValues& stamps) {
    // A later write to the same folder replaces the earlier record and resets its changed flag.
    stampedFolders_[FolderKey(path)] = StampedFolder{path, stamps, false};
}

void TProcess::FolderChanged(const std::wstring& folder) {
    if (stampedFolders_.empty()) return;
    const auto it = stampedFolders_.find(FolderKey(folder));
    if (it != stampedFolders_.end()) it->second.changed = true;
}

void TProcess::RestampFolder(const std::wstring& folder) {
    const auto it = stampedFolders_.find(FolderKey(folder));
    // The entry is erased before writing, so each record restamps its folder at most once, and an
    // unchanged folder is left alone.
    if (it == stampedFolders_.end() || !it->second.changed) return;
    const StampedFolder stamped = std::move(it->second);
    stampedFolders_.erase(it);
    // The folder's outcome was decided and logged by its own write; a
    // refused write here leaves what the changes inside it made.
    ErrorCode error = err::kSuccess;
    // Any error from opening or from SetTimes is ignored.
    std::unique_ptr<ItemHandle> handle = services_.fs.openItem(stamped.path, share::kNone, error);
    if (handle)
        SetTimes(*handle, services_.tz, stamped.stamps.created, stamped.stamps.modified,
                 stamped.stamps.accessed, error);
}

void TProcess::RestampAll() {
    // Keys are gathered first because RestampFolder erases map entries. Passing a lowercased key
    // still works, since the folder is opened by the stored path.
    std::vector<std::wstring> waiting;
    for (const auto& [key, stamped] : stampedFolders_)
        if (stamped.changed) waiting.push_back(key);
    for (const std::wstring& key : waiting) RestampFolder(key);
    stampedFolders_.clear();
}

FilterFacts TProcess::CurrentFacts() const {
    FilterFacts facts;
    facts.name = env_.F_CurName;
    facts.created = env_.F_CurCreatedValue;
    facts.modified = env_.F_CurModifiedValue;
    facts.accessed = env_.F_CurAccessedValue;
    facts.size = env_.F_CurSize;
    facts.attributes = env_.F_CurAttributes;
    return facts;
}

bool TProcess::FileNameExcepted() const { return fileExceptions_.Matches(env_.F_CurName); }
bool TProcess::FolderNameExcepted() const { return folderExceptions_.Matches(env_.F_CurName); }
bool TProcess::FileFilterPasses() const {
    return korv::FileFilterPasses(fi_.F_Filter, CurrentFacts());
}
bool TProcess::FolderFilterPasses() const {
    return korv::FolderFilterPasses(fo_.F_Filter, CurrentFacts());
}

void TProcess::FillLogBefore() {
    env_.LogInitialize();
    env_.F_LogName = env_.F_CurName;
    env_.F_LogAttributes_O = AttributesToText(env_.F_CurAttributes);
    env_.F_LogCreatedDT_O = FormatLogDateTime(services_.format, env_.F_CurCreatedValue);
    env_.F_LogModifiedDT_O = FormatLogDateTime(services_.format, env_.F_CurModifiedValue);
    env_.F_LogAccessedDT_O = FormatLogDateTime(services_.format, env_.F_CurAccessedValue);
}

void TProcess::ProcessFile(const std::wstring& path) {
    Pump();
    const TFIF& filter = fi_.F_Filter;
    bool included = true;
    // With F_NameInclude a name that matches an exception mask is left out; otherwise only names
    // that match one pass.
    if (filter.F_Name) included = filter.F_NameInclude ? !FileNameExcepted() : FileNameExcepted();
    if (included) included = FileFilterPasses();
    // Excluded items are only counted; they get no log line and no Log(1).
    if (!included) {
        ++env_.F_RunFIExclude;
        return;
    }

    // The caller's snapshot is current: nothing has been written since.
    (void)path;
    FillLogBefore();
    // The log never shows the placeholder as a photo date.
    const bool photoKnown = PhotoDateKnown(env_);
    // The old photo date is shown only when it is known.
    if (photoKnown) env_.F_LogPhotoDT_O = FormatLogDateTime(services_.format, env_.F_CurPhotoValue);

    ItemPlan plan;
    plan.isFile = true;
    // An empty casePath means no rename; ApplyItem tests exactly that.
    plan.casePath = IsFileNameCase(fi_.F_NameList) ? FileNameInCase(env_.F_CurName, fi_.F_NameList)
                                                   : std::wstring();
    plan.stampOptions = StampOptionsOf(fi_);
    plan.attributeOptions = AttributeOptionsOf(fi_);
    plan.photoKnown = photoKnown;
    // Counts success or failure, then notifies listeners with the log fields FillLogBefore and
    // ApplyItem filled.
    if (ApplyItem(plan))
        ++env_.F_RunFISuccess;
    else
        ++env_.F_RunFIFailed;
    Log(1);
}

void TProcess::ProcessFolder(const std::wstring& path) {
    Pump();
    const TFOF& filter = fo_.F_Filter;
    bool included = true;
    if (filter.F_Name)
        included = filter.F_NameInclude ? !FolderNameExcepted() : FolderNameExcepted();
    if (included) included = FolderFilterPasses();
    if (!included) {
        ++env_.F_RunFOExclude;
        return;
    }

    (void)path;  // the caller's snapshot is current, as for a file
    FillLogBefore();

    ItemPlan plan;
    plan.isFile = false;
    // A folder's new-case value is a whole path, which ApplyItem logs in full.
    plan.casePath = IsFolderNameCase(fo_.F_NameList)
                        ? FolderPathInCase(env_.F_CurName, fo_.F_NameList)
                        : std::wstring();
    plan.stampOptions = StampOptionsOf(fo_);
    plan.attributeOptions = AttributeOptionsOf(fo_);
    if (ApplyItem(plan))
        ++env_.F_RunFOSuccess;
    else
        ++env_.F_RunFOFailed;
    Log(1);
}

bool TProcess::OnNTFSVolume(const std::wstring& path) {
    const std::wstring drive = DrivePart(path);
    const auto known = ntfsByDrive_.find(drive);
    if (known != ntfsByDrive_.end()) return known->second;
    // Each drive part is queried once per TProcess and cached, whatever the answer.
    return ntfsByDrive_[drive] = IsNTFSVolume(services_.fs, drive);
}

bool TProcess::ApplyItem(const ItemPlan& plan) {
    ItemChanges changes;
    changes.isFile = plan.isFile;
    changes.diskPath = env_.F_CurName;
    // diskPath keeps the name as it is on disk for the write and the journal; F_CurName takes the
    // new case at once, so the NTFS check, the log and a later descent all use it.
    const bool rename = !plan.casePath.empty();
    if (rename) {
        changes.casePath = plan.casePath;
        env_.F_CurName = changes.casePath;
    }

    const StampValues current{env_.F_CurCreatedValue, env_.F_CurModifiedValue,
                              env_.F_CurAccessedValue, env_.F_CurPhotoValue};
    const auto stamps = ComputeStamps(plan.stampOptions, current, plan.photoKnown,
                                      services_.random);

    bool success = false;
    // When ComputeStamps yields no value, the item fails as out of range and nothing is written.
    if (!stamps) {
        TFailReason reason;
        reason.step = FailStep::TimeStamps;
        reason.stampOutOfRange = true;
        Fail(reason);
    } else {
        changes.stamps = *stamps;
        changes.ntfs = OnNTFSVolume(env_.F_CurName);
        changes.currentWord = env_.F_CurAttributes;
        changes.newWord = NewAttributeWord(env_.F_CurAttributes, plan.attributeOptions,
                                           changes.ntfs);
        changes.compress = plan.attributeOptions.compress;
        changes.writeTimes = plan.stampOptions.dateTime;
        // The photo is written only when its date is known and the computed value differs from the
        // current one.
        changes.writePhoto = plan.photoKnown && stamps->photo != env_.F_CurPhotoValue;
        changes.photoDates = PhotoDatesOf(plan.stampOptions, stamps->photo);
        if (env_.F_RunSimulate) {
            // A simulated run counts as success, so the log shows the values a real run would set.
            success = true;
        } else {
            // The journal records the item just before its first change.
            BeforeWrites journalItem;
            if (journaling_)
                journalItem = [&](ItemHandle* opened) {
                    return services_.journal->Intent(changes.diskPath, PlannedUndoParts(changes),
                                                     walkEntry_, opened);
                };
            const WriteResult written = WriteItemChanges(
                services_.fs, services_.tz, plan.isFile ? services_.photoWriter : nullptr, changes,
                journalItem);
            success = written.success;
            env_.F_LogNote = UntouchedDatesText(messages_, written.photoUntouched);
            // Done is called whatever the outcome, with the path the item ended up at.
            if (journaling_) services_.journal->Done(written.finalPath);
            if (written.photoWithoutUndo) {
                env_.F_LogWithoutUndo = true;
                ++env_.F_RunPhotosWithoutUndo;
            }
            // A write that touched the containing folder marks that folder's remembered stamps for
            // restamping.
            if (written.folderTouched) FolderChanged(FolderPart(written.finalPath));
            if (!success) Fail(written.reason);
            // Only folders whose times this run actually set are remembered, under their final
            // path.
            if (success && !plan.isFile && changes.writeTimes)
                RememberFolderStamps(written.finalPath, changes.stamps);
        }
    }

    env_.F_LogSuccess = success;
    // The new values are logged only after a success.
    if (success) {
        env_.F_LogAttributes_N = AttributesToText(changes.newWord);
        // A file logs its new name, a folder its whole new path.
        if (rename) env_.F_LogCase_N = plan.isFile ? NamePart(changes.casePath) : changes.casePath;
        if (plan.photoKnown)
            env_.F_LogPhotoDT_N = FormatLogDateTime(services_.format, stamps->photo);
        env_.F_LogCreatedDT_N = FormatLogDateTime(services_.format, stamps->created);
        env_.F_LogModifiedDT_N = FormatLogDateTime(services_.format, stamps->modified);
        env_.F_LogAccessedDT_N = FormatLogDateTime(services_.format, stamps->accessed);
    }
    return success;
}

void TProcess::Fail(const TFailReason& reason) {
    env_.F_LogReason = reason;
    // The system text is looked up only when the reason has an error code and no text of its own.
    if (reason.systemError != 0 && reason.systemText.empty())
        env_.F_LogReason.systemText = services_.fs.errorText(reason.systemError);
    // lastFailure_ pairs the item's logged name with the reason text.
    lastFailure_ = env_.F_LogName + L": " + FailReasonText(messages_, env_.F_LogReason);
}

}  // namespace korv
