/*
 * Turns the results of an undo into the words the run log and the report show. StepOf maps an undo
 * step onto the shared failure steps, so a refused write is worded by FailReasonText like other
 * failures. FactText picks the message that names what changed. UndoItemDone decides which items
 * count as restored, and UndoSummaryLines uses it to count the items.
 */
#include "engine/undo/undo_text.h"

#include "engine/failure_reason.h"

namespace korv {

namespace {

// Each write step has a failure step of its own; None, and any value outside the switch, gives
// FailStep::None.
FailStep StepOf(UndoStep step) {
    switch (step) {
        case UndoStep::PhotoBytes: return FailStep::PhotoDate;
        case UndoStep::TimeStamps: return FailStep::TimeStamps;
        case UndoStep::NameCase: return FailStep::NameCase;
        case UndoStep::Compression: return FailStep::Compression;
        case UndoStep::Attributes: return FailStep::Attributes;
        case UndoStep::None: break;
    }
    return FailStep::None;
}

// Name, attributes, created, modified and size have their own messages; PhotoBytes and None fall
// through to the photo message.
const std::wstring& FactText(const TMessages& m, UndoFact fact) {
    switch (fact) {
        case UndoFact::Name: return m.MSG_GLUndoFactName;
        case UndoFact::Attributes: return m.MSG_GLUndoFactAttributes;
        case UndoFact::Created: return m.MSG_GLUndoFactCreated;
        case UndoFact::Modified: return m.MSG_GLUndoFactModified;
        case UndoFact::Size: return m.MSG_GLUndoFactSize;
        case UndoFact::PhotoBytes:
        case UndoFact::None: break;
    }
    return m.MSG_GLUndoFactPhoto;
}

}  // namespace

// An item restored with photoNotRestored set does not count as done.
bool UndoItemDone(const UndoItemResult& r) {
    return (r.outcome == UndoOutcome::Restored && !r.photoNotRestored) ||
           r.outcome == UndoOutcome::AlreadyAsBefore;
}

std::wstring UndoReasonText(const TMessages& m, FileSystem& fs, const UndoItemResult& r) {
    switch (r.outcome) {
        // A restore that lost the photo still needs a reason line; a full restore needs none.
        case UndoOutcome::Restored: return r.photoNotRestored ? m.MSG_GLUndoPhotoLost : L"";
        case UndoOutcome::AlreadyAsBefore: return {};
        case UndoOutcome::MovedOrDeleted: return m.MSG_GLUndoMoved;
        case UndoOutcome::Replaced: return m.MSG_GLUndoReplaced;
        case UndoOutcome::ChangedSince:
            return FormatPlaceholders(m.MSG_GLUndoChanged, {FactText(m, r.changed)});
        // The failure is worded from the step and the error code, with the system's own text for
        // that code taken from `fs`.
        case UndoOutcome::Failed: {
            TFailReason reason;
            reason.step = StepOf(r.step);
            reason.systemError = r.error;
            reason.systemText = fs.errorText(r.error);
            return FailReasonText(m, reason);
        }
    }
    return {};
}

std::vector<UndoLine> UndoSummaryLines(const TMessages& m, const UndoReport& report,
                                       bool simulate) {
    // AlreadyAsBefore is tested first, so it is counted only as already, although UndoItemDone is
    // true for it. Example: Restored, AlreadyAsBefore, Restored with the photo lost, Replaced
    // gives restored 1, already 1, refused 2.
    size_t restored = 0, already = 0, refused = 0;
    for (const auto& r : report.items) {
        if (r.outcome == UndoOutcome::AlreadyAsBefore)
            ++already;
        else if (UndoItemDone(r))
            ++restored;
        else
            ++refused;
    }
    std::wstring headline = m.MSG_GLUndoSummary;
    if (simulate) headline += m.MSG_GLSimulation;
    std::vector<UndoLine> lines = {
        {L""},
        {headline, true},
        {L""},
        {std::to_wstring(restored) + L" " + m.MSG_GLUndoRestored},
        {std::to_wstring(already) + L" " + m.MSG_GLUndoAlready},
        {std::to_wstring(refused) + L" " + m.MSG_GLUndoRefused},
        {std::to_wstring(report.foldersPutBack) + L" " + m.MSG_GLUndoFolders},
    };
    // Only a real undo that is not complete adds the note about the kept journal; a simulation
    // never adds it.
    if (!report.complete() && !simulate) {
        lines.push_back({L""});
        lines.push_back({m.MSG_GLUndoKept});
    }
    return lines;
}

}  // namespace korv
