// The text of an item's failure reason, shown after its failure line in the
// log and beside it in the detailed report: the step that failed, then what
// the system or the photo store said ("time stamps: error 32, The process
// cannot access the file because it is being used by another process.").
#pragma once

#include <string>

#include "core/env.h"
#include "engine/photo_date_writer.h"
#include "lang/messages.h"

namespace korv {

// The keyed name of a step ("time stamps").
std::wstring FailStepText(const TMessages& messages, FailStep step);
// The keyed text of a photo store failure kind; empty for None.
std::wstring PhotoFailureText(const TMessages& messages, PhotoFailure kind);
// The whole reason; empty when the item did not fail.
std::wstring FailReasonText(const TMessages& messages, const TFailReason& reason);

// The note on photo dates a write left as they were on purpose ("dates left
// unchanged: maker-note dates, DNG preview dates"); empty for no flags.
std::wstring UntouchedDatesText(const TMessages& messages, uint32_t untouchedDates);

// The reason of a failed photo write, from what the photo store reports.
TFailReason PhotoFailReason(const PhotoWriteResult& result);

}  // namespace korv
