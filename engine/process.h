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

    // The reason of the last item that failed ("rename (error 5)"), for
    // diagnostics.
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

    void ProcessTree(const std::wstring& folder);
    void ProcessFile(const std::wstring& path);
    void ProcessFolder(const std::wstring& path);
    bool FileNameExcepted() const;
    bool FolderNameExcepted() const;
    bool FileFilterPasses() const;
    bool FolderFilterPasses() const;
    bool MayEnter(const std::wstring& folder, uint32_t attributes);

    void Pump();
    void Log(int state);
    FilterFacts CurrentFacts() const;
    void FillLogBefore();
    // Computes and (unless simulating) writes the current item's changes and
    // fills the log's "after" fields; true on success.
    bool ApplyItem(const ItemPlan& plan);
    // The volume test, asked once per drive in a run rather than per item.
    bool OnNTFSVolume(const std::wstring& path);
    SnapshotServices Snapshot() const { return {services_.fs, services_.tz, services_.photoSource}; }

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
};

}  // namespace korv
