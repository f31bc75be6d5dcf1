/*
 * Turns failure records into display text from the keyed strings of the message set.
 * FailReasonText joins a step name with a comma-separated detail list built from PhotoFailureText
 * and the system error. UntouchedDatesText lists the photo date kinds a write left alone.
 * PhotoFailReason fills the record that FailReasonText later reads for a failed photo write. An
 * empty keyed text drops out of each joined result instead of leaving a stray separator.
 */
#include "engine/failure_reason.h"

#include <type_traits>

namespace korv {

// TEnv keeps the photo kind as its underlying value (core is below the engine).
static_assert(
    std::is_same_v<std::underlying_type_t<PhotoFailure>, decltype(TFailReason::photoKind)>);

std::wstring FailStepText(const TMessages& m, FailStep step) {
    switch (step) {
        case FailStep::Attributes: return m.MSG_GLFailAttributes;
        case FailStep::Compression: return m.MSG_GLFailCompression;
        case FailStep::TimeStamps: return m.MSG_GLFailTimeStamps;
        case FailStep::PhotoDate: return m.MSG_GLFailPhotoDate;
        case FailStep::NameCase: return m.MSG_GLFailNameCase;
        case FailStep::UndoJournal: return m.MSG_GLFailUndoJournal;
        case FailStep::None: break;
    }
    // None, or any value outside the listed cases, gives an empty string, which FailReasonText
    // treats as no step.
    return {};
}

std::wstring PhotoFailureText(const TMessages& m, PhotoFailure kind) {
    switch (kind) {
        case PhotoFailure::ReadOnly: return m.MSG_GLPhotoReadOnly;
        case PhotoFailure::Locked: return m.MSG_GLPhotoLocked;
        case PhotoFailure::NotAPhoto: return m.MSG_GLPhotoNotJpeg;
        case PhotoFailure::Malformed: return m.MSG_GLPhotoMalformed;
        case PhotoFailure::SegmentTooLarge: return m.MSG_GLPhotoTooLarge;
        case PhotoFailure::CannotKeep: return m.MSG_GLPhotoCannotKeep;
        case PhotoFailure::FileSystem: return m.MSG_GLPhotoFileSystem;
        case PhotoFailure::OutOfRange: return m.MSG_GLPhotoOutOfRange;
        case PhotoFailure::Signed: return m.MSG_GLPhotoSigned;
        case PhotoFailure::BigTiff: return m.MSG_GLPhotoBigTiff;
        case PhotoFailure::Overlap: return m.MSG_GLPhotoOverlap;
        case PhotoFailure::XmpCannotGrow: return m.MSG_GLPhotoXmpCannotGrow;
        case PhotoFailure::ItemNotWritable: return m.MSG_GLPhotoItemNotWritable;
        case PhotoFailure::None: break;
    }
    return {};
}

std::wstring FailReasonText(const TMessages& m, const TFailReason& r) {
    if (!r.failed()) return {};
    std::wstring details;
    auto add = [&details](const std::wstring& part) {
        // Skipping empty parts keeps ", " from doubling when a keyed text is missing.
        if (part.empty()) return;
        if (!details.empty()) details += L", ";
        details += part;
    };
    if (r.stampOutOfRange) add(m.MSG_GLFailStampRange);
    add(PhotoFailureText(m, static_cast<PhotoFailure>(r.photoKind)));
    // The detail order is range text, photo kind, then error number and system text. Error 32 with
    // its text gives "error 32, The process cannot access…".
    if (r.systemError != 0) {
        add(FormatPlaceholders(m.MSG_GLFailError, {std::to_wstring(r.systemError)}));
        add(r.systemText);
    }
    // A language file made before these keys existed leaves them empty.
    const std::wstring step = FailStepText(m, r.step);
    // When either side is empty, no ": " is added and the result is just the step or just the
    // details.
    if (step.empty() || details.empty()) return step + details;
    return step + L": " + details;
}

std::wstring UntouchedDatesText(const TMessages& m, uint32_t flags) {
    const struct {
        uint32_t flag;
        const std::wstring& text;
    } kinds[] = {
        {untouched::kMakerNoteDates, m.MSG_GLPhotoUntouchedMakerNote},
        {untouched::kMovieTimes, m.MSG_GLPhotoUntouchedMovie},
        {untouched::kDngPreviewDates, m.MSG_GLPhotoUntouchedDngPreview},
        {untouched::kCompressedXmp, m.MSG_GLPhotoUntouchedXmp},
    };
    std::wstring list;
    for (const auto& k : kinds)
        if (flags & k.flag) list += (list.empty() ? L"" : L", ") + k.text;
    return list.empty() ? list : FormatPlaceholders(m.MSG_GLPhotoUntouched, {list});
}

TFailReason PhotoFailReason(const PhotoWriteResult& result) {
    TFailReason reason;
    reason.step = FailStep::PhotoDate;
    reason.photoKind = static_cast<uint8_t>(result.failure);
    // The other fields keep their defaults, so stampOutOfRange is false and systemText is empty.
    reason.systemError = result.systemError;
    return reason;
}

}  // namespace korv
