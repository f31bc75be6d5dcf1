/*
 * Finds, reads and undoes the newest journal not yet undone, then reports the outcome through the
 * same log and report-window steps a normal run uses. RunUndoCommand chains JournalFolder,
 * ReadJournal, DescribeRun and UndoRecords, and appends an Undone record only after a complete
 * real undo. It fills TEnv's log fields for each item and calls the report window's Log_Messages
 * with 0, then with 1 per item, then with 2. The other functions serve the run side: the journal
 * root, the copy cap and a journal wrapper for the crash test.
 */
#include "app/undo_command.h"

#include <shlobj.h>

#include <map>

#include "engine/attributes.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/undo_run.h"
#include "engine/undo/undo_text.h"
#include "ui/controls.h"
#include "ui/message_box.h"
#include "ui/report_form.h"

namespace korv::app {

namespace {

std::wstring Environment(const wchar_t* name) {
    wchar_t value[32768];
    const DWORD got = GetEnvironmentVariableW(name, value, 32768);
    // An unset variable, or one of 32768 characters or more, yields an empty string.
    return got && got < 32768 ? std::wstring(value, got) : std::wstring();
}

// Passes everything on; ends the process when the n-th item's writes are
// done, before its DONE record.
class KillAtItem final : public RunJournal {
public:
    KillAtItem(RunJournal& inner, uint64_t item) : inner_(inner), item_(item) {}
    ErrorCode Begin() override { return inner_.Begin(); }
    ErrorCode Intent(const std::wstring& path, uint32_t parts, const FindData* found,
                     ItemHandle* opened) override {
        // Each Intent adds one, so seen_ numbers the items from 1 in journal order, and Done
        // compares the requested item against it.
        ++seen_;
        return inner_.Intent(path, parts, found, opened);
    }
    void Done(const std::wstring& finalPath) override {
        if (seen_ == item_) TerminateProcess(GetCurrentProcess(), 86);
        inner_.Done(finalPath);
    }
    void End() override { inner_.End(); }
    std::wstring Folder() const override { return inner_.Folder(); }

private:
    RunJournal& inner_;
    uint64_t item_;
    uint64_t seen_ = 0;
};

std::wstring LocalText(Platform& p, DateFormat& format, FileTime utc) {
    SystemTime local;
    // If the conversion fails, the time is shown as "-".
    if (!p.tz.utcToLocal(utc, local)) return L"-";
    return format.shortDate(local) + L" " + format.longTime(local);
}

}  // namespace

std::wstring UndoJournalRoot() {
    const std::wstring moved = Environment(L"KORV_UNDO_ROOT");
    if (!moved.empty()) return moved;
    PWSTR local = nullptr;
    std::wstring root;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local)) && local)
        root = std::wstring(local) + L"\\Korvane\\Undo";
    CoTaskMemFree(local);
    return root;
}

uint64_t UndoCopyCap(int32_t megabytes) {
    // Shifting by 20 multiplies by 1048576, e.g. 100 gives 104857600 bytes.
    return megabytes <= 0 ? 0 : static_cast<uint64_t>(megabytes) << 20;
}

RunJournal* WithTestKill(RunJournal* journal, std::unique_ptr<RunJournal>& holder) {
    const std::wstring at = Environment(L"KORV_TEST_KILL_AT_ITEM");
    if (!journal || at.empty()) return journal;
    // holder owns the wrapper, so the caller must keep holder alive for as long as the returned
    // pointer is used.
    holder = std::make_unique<KillAtItem>(*journal, std::wcstoull(at.c_str(), nullptr, 10));
    return holder.get();
}

void RunUndoCommand(const UndoCommandContext& c) {
    const TMessages& m = c.messages;
    FileSystem& fs = c.platform.fs;
    TEnv& env = c.data.F_Env;
    const bool simulate = env.F_RunSimulate;

    JournalFolder folder(fs, c.root);
    // An empty root skips the folder search entirely, so it reads as nothing to undo.
    const std::wstring name = c.root.empty() ? std::wstring() : folder.NewestNotUndone();
    if (name.empty()) {
        ui::ShowInformation(c.owner, m.MSG_GLUndoNothing);
        return;
    }
    std::vector<JournalRecord> records;
    if (const ErrorCode e = ReadJournal(fs, folder.PathOf(name), records)) {
        ui::ShowInformation(c.owner,
                            FormatPlaceholders(m.MSG_GLUndoUnreadable,
                                               {std::to_wstring(e) + L" " + fs.errorText(e)}));
        return;
    }
    const JournaledRun run = DescribeRun(records);
    const std::wstring runTime = LocalText(c.platform, c.format, run.started);
    // In simulation no question is asked, and further down no Undone record is written.
    if (!simulate &&
        !ui::ConfirmYesCancel(c.owner, FormatPlaceholders(m.MSG_GLUndoConfirm,
                                                          {runTime, std::to_wstring(run.items)})))
        return;

    if (c.started) c.started();
    auto now = [&] {
        const SystemTime local = c.platform.clock.localNow();
        return c.format.shortDate(local) + L" " + c.format.longTime(local);
    };
    if (c.log) {
        c.log->clear();
        c.log->appendLine(m.MSG_GLUndoStart + L" " + now(), true);
        c.log->appendLine(
            FormatPlaceholders(m.MSG_GLUndoOfRun, {runTime, std::to_wstring(run.items)}));
        c.log->appendLine(L"");
    }

    const UndoReport report = UndoRecords(fs, records, folder.root(), simulate, c.progress);
    bool marked = true;
    // A partial or simulated undo leaves the journal unmarked, so it is found again next time;
    // marked stays true in those cases, so MSG_GLUndoKept appears only when the append itself
    // fails.
    if (!simulate && report.complete()) {
        JournalRecord undone;
        undone.type = RecordType::Undone;
        marked = AppendToJournal(fs, folder.PathOf(name), undone) == err::kSuccess;
    }

    // The detailed report takes the items as a run's: a row per restored
    // item (with detailed logging or in simulation), a line per refusal.
    std::map<uint64_t, const JournalRecord*> intents, dones;
    // Keyed by sequence number so each result can find its Intent and Done records; a later record
    // with the same sequence replaces an earlier one.
    for (const JournalRecord& r : records) {
        if (r.type == RecordType::Intent) intents[r.sequence] = &r;
        if (r.type == RecordType::Done) dones[r.sequence] = &r;
    }
    env.RunInitialze(c.platform.clock);
    if (c.report) c.report->Log_Messages(0);
    for (const UndoItemResult& r : report.items) {
        const std::wstring reason = UndoReasonText(m, fs, r);
        if (!reason.empty() && c.log)
            c.log->appendLine(r.path + L" " + m.MSG_GLUndoNotRestored + L" (" + reason + L")");
        const JournalRecord* intent = intents.count(r.sequence) ? intents[r.sequence] : nullptr;
        // A result with no Intent record gets its log line above when it has a reason, but no
        // report row and no counter.
        if (!intent) continue;
        const bool isFolder = (intent->facts.attributes & attr::kDirectory) != 0;
        // An item counts as restored only when UndoItemDone agrees and there is no refusal text.
        const bool done = UndoItemDone(r) && reason.empty();
        env.LogInitialize();
        env.F_LogName = r.path;
        env.F_LogSuccess = done;
        // The Done record's attributes, written after the run's change, are shown as the old
        // values, and the Intent record's earlier attributes as the new ones, since the undo
        // returns to them.
        if (const auto d = dones.find(r.sequence); d != dones.end())
            env.F_LogAttributes_O = AttributesToText(d->second->facts.attributes);
        env.F_LogAttributes_N = AttributesToText(intent->facts.attributes);
        env.F_LogCase_N = intent->facts.name;
        if (!done) {
            env.F_LogReason.step = FailStep::UndoJournal;
            env.F_LogReason.note = reason;
        }
        // Picks one of four counters by folder or file and by success or failure, e.g. a restored
        // folder adds to F_RunFOSuccess.
        uint32_t& counter = isFolder ? (done ? env.F_RunFOSuccess : env.F_RunFOFailed)
                                     : (done ? env.F_RunFISuccess : env.F_RunFIFailed);
        ++counter;
        if (c.report) c.report->Log_Messages(1);
    }
    env.F_RunProcessing = false;
    // The end, as after a run: the report window counts its last rows in.
    if (c.report) c.report->Log_Messages(2);

    if (c.log) {
        for (const UndoLine& line : UndoSummaryLines(m, report, simulate))
            c.log->appendLine(line.text, line.bold);
        if (!marked) c.log->appendLine(m.MSG_GLUndoKept);
        c.log->appendLine(L"");
        c.log->appendLine(m.MSG_GLUndoEnd + L" " + now(), true);
        c.log->scrollToEnd();
    }
    if (simulate && c.report) c.report->Show();
}

}  // namespace korv::app
