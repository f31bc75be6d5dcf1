#include "engine/process.h"

#include <exception>

#include "core/path_parts.h"
#include "engine/attributes.h"
#include "engine/item_writer.h"
#include "engine/stamp_computation.h"

namespace korv {

namespace {
bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring Widen(const char* text) {
    std::wstring out;
    for (const char* p = text; *p; ++p) out += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    return out;
}

// A photo whose date tag lies outside the accepted window carries StartTime
// as a placeholder: its date is unknown, is not rewritten and is no source.
bool PhotoDateKnown(const TEnv& env) { return env.F_CurHasExif && env.F_CurPhotoAccepted; }
}  // namespace

TProcess::TProcess(const TFI& fi, const TFO& fo, TEnv& env, const ProcessServices& services,
                   std::vector<RunListener*> listeners, std::function<void()> pump)
    : fi_(fi), fo_(fo), env_(env), services_(services), listeners_(std::move(listeners)),
      pump_(std::move(pump)) {}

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

    // Malformed masks stop the run before any item is touched.
    MaskError maskError;
    const bool masksValid =
        (!fi_.F_Filter.F_Name || fileExceptions_.Compile(fi_.F_Filter.F_NameList, maskError)) &&
        (!fo_.F_Filter.F_Name || folderExceptions_.Compile(fo_.F_Filter.F_NameList, maskError));

    Log(0);
    if (!masksValid) {
        outcome.error = maskError.Message();
    } else {
        try {
            const size_t count = env_.F_IntItems.size();
            for (size_t i = 0; i < count; ++i) {
                const std::wstring item = env_.F_IntItems[i];
                if (IsDriveRoot(item)) {
                    ProcessTree(item);
                    continue;
                }
                env_.CurInitialize(item, Snapshot());
                if (env_.F_CurIsFile)
                    ProcessFile(item);
                else
                    ProcessFolder(item);
                if ((fo_.F_SubDir || fi_.F_SubDir) && !env_.F_CurIsFile &&
                    MayEnter(env_.F_CurName, env_.F_CurAttributes))
                    ProcessTree(env_.F_CurName);
            }
        } catch (const std::exception& e) {
            outcome.error = L"The run ended early: " + Widen(e.what());
        }
    }
    walk_.clear();
    env_.F_RunProcessing = false;
    Log(2);
    return outcome;
}

bool TProcess::MayEnter(const std::wstring& folder, uint32_t attributes) {
    if ((attributes & attr::kReparsePoint) == 0) return true;
    // A link: enter it only when it leads to none of the folders the walk is
    // already inside, so that a link to an ancestor cannot loop.
    std::wstring target;
    if (services_.fs.finalPath(folder, target) != err::kSuccess) return false;
    target = AsciiLower(target);
    for (Frame& frame : walk_) {
        if (!frame.resolved) {
            std::wstring resolved;
            frame.finalPath = AsciiLower(
                services_.fs.finalPath(frame.path, resolved) == err::kSuccess ? resolved : frame.path);
            frame.resolved = true;
        }
        if (frame.finalPath == target) return false;
    }
    return true;
}

void TProcess::ProcessTree(const std::wstring& folder) {
    Pump();
    std::wstring dir = folder;
    if (dir.empty() || !IsDelimiter(dir.back())) dir += L'\\';

    FindData entry;
    ErrorCode error = err::kSuccess;
    std::unique_ptr<DirSearch> search = services_.fs.findFirst(dir + L"*.*", entry, error);
    if (!search) return;
    Frame frame;
    frame.path = dir.substr(0, dir.size() - 1);
    walk_.push_back(std::move(frame));
    bool more = true;
    while (!env_.F_RunCanceled && more) {
        if (!IsDotEntry(entry.name)) {
            const std::wstring path = dir + entry.name;
            env_.CurInitialize(path, Snapshot());
            if (env_.F_CurIsFile) {
                if (fi_.F_SubDir) ProcessFile(path);
            } else if (fo_.F_SubDir) {
                ProcessFolder(path);
            }
            if (!env_.F_CurIsFile && (fi_.F_SubDir || fo_.F_SubDir) &&
                MayEnter(env_.F_CurName, env_.F_CurAttributes))
                ProcessTree(env_.F_CurName);
        }
        more = search->next(entry);
    }
    search.reset();
    walk_.pop_back();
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
bool TProcess::FileFilterPasses() const { return korv::FileFilterPasses(fi_.F_Filter, CurrentFacts()); }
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
    if (filter.F_Name) included = filter.F_NameInclude ? !FileNameExcepted() : FileNameExcepted();
    if (included) included = FileFilterPasses();
    if (!included) {
        ++env_.F_RunFIExclude;
        return;
    }

    env_.CurInitialize(path, Snapshot());
    FillLogBefore();
    // The log never shows the placeholder as a photo date.
    const bool photoKnown = PhotoDateKnown(env_);
    if (photoKnown)
        env_.F_LogPhotoDT_O = FormatLogDateTime(services_.format, env_.F_CurPhotoValue);

    ItemPlan plan;
    plan.isFile = true;
    plan.casePath = IsFileNameCase(fi_.F_NameList) ? FileNameInCase(env_.F_CurName, fi_.F_NameList)
                                                   : std::wstring();
    plan.stampOptions = StampOptionsOf(fi_);
    plan.attributeOptions = AttributeOptionsOf(fi_);
    plan.photoKnown = photoKnown;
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
    if (filter.F_Name) included = filter.F_NameInclude ? !FolderNameExcepted() : FolderNameExcepted();
    if (included) included = FolderFilterPasses();
    if (!included) {
        ++env_.F_RunFOExclude;
        return;
    }

    env_.CurInitialize(path, Snapshot());
    FillLogBefore();

    ItemPlan plan;
    plan.isFile = false;
    plan.casePath = IsFolderNameCase(fo_.F_NameList) ? FolderPathInCase(env_.F_CurName, fo_.F_NameList)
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
    return ntfsByDrive_[drive] = IsNTFSVolume(services_.fs, drive);
}

bool TProcess::ApplyItem(const ItemPlan& plan) {
    ItemChanges changes;
    changes.isFile = plan.isFile;
    changes.diskPath = env_.F_CurName;
    const bool rename = !plan.casePath.empty();
    if (rename) {
        changes.casePath = plan.casePath;
        env_.F_CurName = changes.casePath;
    }

    const StampValues current{env_.F_CurCreatedValue, env_.F_CurModifiedValue,
                              env_.F_CurAccessedValue, env_.F_CurPhotoValue};
    const auto stamps = ComputeStamps(plan.stampOptions, current, plan.photoKnown, services_.random);

    bool success = false;
    if (!stamps) {
        lastFailure_ = L"a new time stamp lies outside the calendar";
    } else {
        changes.stamps = *stamps;
        changes.ntfs = OnNTFSVolume(env_.F_CurName);
        changes.currentWord = env_.F_CurAttributes;
        changes.newWord = NewAttributeWord(env_.F_CurAttributes, plan.attributeOptions, changes.ntfs);
        changes.compress = plan.attributeOptions.compress;
        changes.writeTimes = plan.stampOptions.dateTime;
        changes.writePhoto = plan.photoKnown && stamps->photo != env_.F_CurPhotoValue;
        changes.photoDates = PhotoDatesOf(plan.stampOptions, stamps->photo);
        if (env_.F_RunSimulate) {
            success = true;
        } else {
            const WriteResult written =
                WriteItemChanges(services_.fs, services_.tz,
                                 plan.isFile ? services_.photoWriter : nullptr, changes);
            success = written.success;
            if (!success) lastFailure_ = env_.F_LogName + L": " + written.reason;
        }
    }

    env_.F_LogSuccess = success;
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

}  // namespace korv
