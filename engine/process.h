// TProcess: one run over the selected items. It walks the selection and,
// when sub-folders are included, everything below the selected folders depth
// first; filters, computes and writes every item; counts the outcomes in
// TEnv; and tells the log views about the start, every processed item and
// the end.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/env.h"
#include "core/options.h"
#include "engine/attributes.h"
#include "engine/filters.h"
#include "engine/photo_date_writer.h"
#include "engine/stamp_computation.h"
#include "engine/undo/run_journal.h"
#include "lang/messages.h"
#include "sys/clock.h"
#include "sys/date_format.h"
#include "sys/file_system.h"
#include "sys/random.h"
#include "sys/time_zone.h"

namespace korv {

// A log view: the main window's log, then the detailed report. P_State is 0
// at the start of a run, 1 after every processed item, 2 at the end.
class RunListener {
public:
    virtual ~RunListener() = default;
    virtual void Log_Messages(int P_State) = 0;
};

struct ProcessServices {
    FileSystem& fs;
    TimeZone& tz;
    Clock& clock;
    Random& random;  // seeded from the clock's counter at the start of each run
    DateFormat& format;
    PhotoDateSource& photoSource;
    PhotoDateWriter* photoWriter = nullptr;  // none: every photo date write fails
    const TMessages* messages = nullptr;     // none: the English texts
    // Records every item's old values before a real run writes it; none:
    // the run cannot be undone.
    RunJournal* journal = nullptr;
};

// How a run ended. `error` is empty unless the run could not start (a
// malformed exception mask) or an unexpected error ended it early; the
// summary was written either way.
struct RunOutcome {
    std::wstring error;
    bool ok() const { return error.empty(); }
};

class TProcess {
public:
    // `listeners` are called in list order; `pump` processes pending window
    // messages (the window sets F_RunCanceled through it).
    TProcess(const TFI& fi, const TFO& fo, TEnv& env, const ProcessServices& services,
             std::vector<RunListener*> listeners, std::function<void()> pump = {});

    RunOutcome Execute();

    // The path and reason of the last item that failed ("C:\a.txt: name
    // case: error 5, Access is denied."), for diagnostics.
    const std::wstring& LastFailure() const { return lastFailure_; }

private:
    struct Frame {
        std::wstring path;
        std::wstring finalPath;  // resolved lazily, only when a link is met
        bool resolved = false;
    };

    // What sets a file apart from a folder in the shared part of processing.
    struct ItemPlan {
        bool isFile = true;
        std::wstring casePath;  // the name in its new case; empty: no rename
        StampOptions stampOptions;
        AttributeOptions attributeOptions;
        bool photoKnown = false;
    };

    // A folder whose time stamps this run wrote, until they are written
    // again after the last change inside it.
    struct StampedFolder {
        std::wstring path;
        StampValues stamps;
        bool changed = false;  // its entries or its access time may have moved since
    };

    void ProcessTree(const std::wstring& folder);
    void ProcessFile(const std::wstring& path);
    void ProcessFolder(const std::wstring& path);
    bool FileNameExcepted() const;
    bool FolderNameExcepted() const;
    bool FileFilterPasses() const;
    bool FolderFilterPasses() const;
    bool MayEnter(const std::wstring& folder, uint32_t attributes);
    // The undo journal's own folder (or something in it): never processed.
    bool InJournalFolder(const std::wstring& path) const;

    void Pump();
    void Log(int state);
    FilterFacts CurrentFacts() const;
    void FillLogBefore();
    // Computes and (unless simulating) writes the current item's changes and
    // fills the log's "after" fields; true on success.
    bool ApplyItem(const ItemPlan& plan);
    // Keeps the folder's stamps that ApplyItem has just written, so that
    // they can be written again once the folder's content is done.
    void RememberFolderStamps(const std::wstring& path, const StampValues& stamps);
    void FolderChanged(const std::wstring& folder);
    // Writes the folder's stamps again when something inside it may have
    // moved them since; RestampAll does so for every folder still waiting
    // at the end of the run.
    void RestampFolder(const std::wstring& folder);
    void RestampAll();
    void Fail(const TFailReason& reason);
    // The volume test, asked once per drive in a run rather than per item.
    bool OnNTFSVolume(const std::wstring& path);
    SnapshotServices Snapshot() const {
        return {services_.fs, services_.tz, services_.photoSource};
    }

    const TFI& fi_;
    const TFO& fo_;
    TEnv& env_;
    ProcessServices services_;
    std::vector<RunListener*> listeners_;
    std::function<void()> pump_;
    FileExceptionList fileExceptions_;
    FolderExceptionList folderExceptions_;
    std::vector<Frame> walk_;  // the folders the walk is inside, outermost first
    std::wstring lastFailure_;
    std::map<std::wstring, bool> ntfsByDrive_;
    std::map<std::wstring, StampedFolder> stampedFolders_;  // by lower-case path
    bool journaling_ = false;
    // The entry of the current item as the folder search read it; null for
    // a selected item, which was looked up on its own.
    const FindData* walkEntry_ = nullptr;
    const TMessages& messages_;
};

}  // namespace korv
