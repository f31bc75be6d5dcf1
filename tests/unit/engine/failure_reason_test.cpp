// The text of an item's failure reason, from the keyed messages.
#include "engine/failure_reason.h"

#include <gtest/gtest.h>

#include "lang/catalogue.h"

namespace korv {
namespace {

// Builds a reason from the step, the system error number, the system text and the photo failure
// kind, stored as its uint8_t value; given only the step, the code is 0, the text is empty and the
// kind is None, which is the bare-step case below.
TFailReason Reason(FailStep step, uint32_t code = 0, std::wstring text = {},
                   PhotoFailure kind = PhotoFailure::None) {
    TFailReason r;
    r.step = step;
    r.systemError = code;
    r.systemText = std::move(text);
    r.photoKind = static_cast<uint8_t>(kind);
    return r;
}

// An empty flag set gives an empty string, not the prefix alone; several flags share one prefix
// and are joined with commas.
TEST(FailReason, UntouchedPhotoDatesAreNamedInOneNote) {
    const TMessages m = ResolveMessages(nullptr);
    EXPECT_EQ(UntouchedDatesText(m, 0), L"");
    EXPECT_EQ(UntouchedDatesText(m, untouched::kDngPreviewDates),
              L"dates left unchanged: DNG preview dates");
    EXPECT_EQ(UntouchedDatesText(m, untouched::kMakerNoteDates | untouched::kMovieTimes |
                                        untouched::kCompressedXmp),
              L"dates left unchanged: maker-note dates, movie and track times, compressed XMP");
}

// The texts follow one shape: the step label, then ": error N" when the code is not zero, then ",
// " and the system text when there is one. So Attributes with 5 and "Access is denied." reads
// "attributes: error 5, Access is denied.". A photo kind puts its own phrase after the step and
// before any error.
TEST(FailReason, EveryStepAndPhotoKindHasItsText) {
    const TMessages m = ResolveMessages(nullptr);
    TFailReason outOfRange = Reason(FailStep::TimeStamps);
    // Out of range replaces the error part with the calendar sentence; the helper has no parameter
    // for it, so it is set here.
    outOfRange.stampOutOfRange = true;
    struct Case {
        TFailReason reason;
        std::wstring text;
    } cases[] = {
        {TFailReason{}, L""},
        {Reason(FailStep::Attributes, 5, L"Access is denied."),
         L"attributes: error 5, Access is denied."},
        {Reason(FailStep::Compression, 50), L"compression: error 50"},
        {outOfRange, L"time stamps: a new time stamp lies outside the calendar"},
        {Reason(FailStep::NameCase, 32, L"In use."), L"name case: error 32, In use."},
        // The photo writer does not say why yet: the step alone.
        {Reason(FailStep::PhotoDate), L"photo date"},
        {Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::ReadOnly),
         L"photo date: the file is read-only"},
        {Reason(FailStep::PhotoDate, 32, L"In use.", PhotoFailure::Locked),
         L"photo date: another program holds the file open, error 32, In use."},
        {Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::NotAPhoto),
         L"photo date: not a JPEG photo"},
        {Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::Malformed),
         L"photo date: malformed metadata"},
        {Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::SegmentTooLarge),
         L"photo date: the metadata segment would grow beyond 64 KB"},
        {Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::CannotKeep),
         L"photo date: a part of the photo's metadata could not be kept"},
        {Reason(FailStep::PhotoDate, 112, L"Disk full.", PhotoFailure::FileSystem),
         L"photo date: the file could not be read or written, error 112, Disk full."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailReasonText(m, c.reason), c.text) << std::string(c.text.begin(), c.text.end());

    const PhotoWriteResult locked{PhotoFailure::Locked, 33};
    // PhotoFailReason puts the result's kind and code on a PhotoDate step and leaves the system
    // text empty.
    EXPECT_EQ(PhotoFailReason(locked), Reason(FailStep::PhotoDate, 33, {}, PhotoFailure::Locked));
}

TEST(FailReason, TextsComeFromTheLanguageFile) {
    // The literal is split after the \xF6 escape because the letters that follow would otherwise
    // be read as more hex digits.
    const Catalogue c = Catalogue::parse(
        L"[Misc]\nMSG_GLFailTimeStamps=Zeitstempel\nMSG_GLFailError=Fehler %d\n"
        L"MSG_GLPhotoLocked=von einem anderen Programm ge\xF6"
        L"ffnet\nMSG_GLFailPhotoDate=Fotodatum\n");
    const TMessages m = ResolveMessages(&c);
    EXPECT_EQ(FailReasonText(m, Reason(FailStep::TimeStamps, 32, L"Text des Systems.")),
              L"Zeitstempel: Fehler 32, Text des Systems.");
    EXPECT_EQ(FailReasonText(m, Reason(FailStep::PhotoDate, 0, {}, PhotoFailure::Locked)),
              L"Fotodatum: von einem anderen Programm ge\xF6"
              L"ffnet");
    // A file made before these keys existed still shows the system's text.
    const Catalogue old = Catalogue::parse(L"[Misc]\nMSG_GLLogFail=fehlgeschlagen\n");
    // Without the step and error keys, only the system text is shown, with neither label nor
    // number.
    EXPECT_EQ(FailReasonText(ResolveMessages(&old), Reason(FailStep::TimeStamps, 32, L"Text.")),
              L"Text.");
}

}  // namespace
}  // namespace korv
