/*
 * Holds the table of korvapp's keyed messages, a formatter for their placeholders, and the
 * resolver that turns the table into one TMessages. Each row pairs a key in section "Misc" with
 * its English default and the TMessages member it fills. ResolveMessages walks the rows in order
 * and writes each result through that member pointer, so a new message needs both a member and a
 * row. Rows flagged true keep their default when a language file lacks the key. The other rows
 * then come out empty.
 */
#include "lang/messages.h"

namespace korv {

// Rows are key, default, member and an optional flag, and rows without a fourth value take false.
// With a language file that has no such key, an unflagged row resolves to the empty text and a
// flagged row keeps its English default. Keys are matched in the file without regard to case.
// Defaults with "%d" or "%s" are meant to go through FormatPlaceholders, which fills them from
// left to right.
const KeyedMessage kKeyedMessages[] = {
    {L"MSG_GLListItem", L"New item...", &TMessages::MSG_GLListItem},
    {L"MSG_GLButOkWarning", L"Do you really want to apply the changes ?",
     &TMessages::MSG_GLButOkWarning},
    {L"MSG_GLLaunchHint", L"Please right-click on files, folders or drives.",
     &TMessages::MSG_GLLaunchHint},
    {L"MSG_GLShellNoData", L"No data received from Windows Explorer",
     &TMessages::MSG_GLShellNoData},
    {L"MSG_GLRightClickHint", L"Right-click for advanced options",
     &TMessages::MSG_GLRightClickHint},
    {L"MSG_GLToggleHint", L"Toggle between Basic and Advanced Mode", &TMessages::MSG_GLToggleHint},
    {L"MSG_GLDetailedHint", L"Can be enabled/disabled at any time during processing.",
     &TMessages::MSG_GLDetailedHint},
    {L"MSG_GLByteSizeHint", L"Bytes", &TMessages::MSG_GLByteSizeHint},
    {L"MSG_GLKbyteSizeHint", L"KB", &TMessages::MSG_GLKbyteSizeHint},
    {L"MSG_GLMbyteSizeHint", L"MB", &TMessages::MSG_GLMbyteSizeHint},
    {L"MSG_GLGbyteSizeHint", L"GB", &TMessages::MSG_GLGbyteSizeHint},
    {L"MSG_GLSimulation", L" - SIMULATION", &TMessages::MSG_GLSimulation},
    {L"MSG_FODefaultHint", L"Configure options to be applied on folders",
     &TMessages::MSG_FODefaultHint},
    {L"MSG_FOSelectionHint", L"%d folders are selected", &TMessages::MSG_FOSelectionHint},
    {L"MSG_FOCopyDateTimeHint", L"Paste date and time values from File Properties",
     &TMessages::MSG_FOCopyDateTimeHint},
    {L"MSG_FOCopyAttributeHint", L"Paste attributes from File Properties",
     &TMessages::MSG_FOCopyAttributeHint},
    {L"MSG_FIDefaultHint", L"Configure options to be applied on files",
     &TMessages::MSG_FIDefaultHint},
    {L"MSG_FISelectionHint", L"%d files are selected", &TMessages::MSG_FISelectionHint},
    {L"MSG_FICopyDateTimeHint", L"Paste date and time values from Folder Properties",
     &TMessages::MSG_FICopyDateTimeHint},
    {L"MSG_FICopyAttributeHint", L"Paste attributes from Folder Properties",
     &TMessages::MSG_FICopyAttributeHint},
    {L"MSG_GLDateMinMax", L"Date and time : Min value > Max value", &TMessages::MSG_GLDateMinMax},
    {L"MSG_GLNumerical", L"Please enter a numerical value", &TMessages::MSG_GLNumerical},
    {L"MSG_GLSizeMinMax", L"Size : Please check min and max values", &TMessages::MSG_GLSizeMinMax},
    {L"MSG_FIExcludeAll", L"Exception list : Impossible to exclude all files",
     &TMessages::MSG_FIExcludeAll},
    {L"MSG_FOExcludeAll", L"Exception list : Impossible to exclude all folders",
     &TMessages::MSG_FOExcludeAll},
    {L"MSG_GLInvalidMask", L"Exception list : The mask \"%s\" is not valid at position %d",
     &TMessages::MSG_GLInvalidMask},
    {L"MSG_GLLogProgress", L"%d files processed / %d folders processed",
     &TMessages::MSG_GLLogProgress},
    {L"MSG_GLLogCurrent", L"%s processed", &TMessages::MSG_GLLogCurrent},
    {L"MSG_GLLogStart", L"Processing started:", &TMessages::MSG_GLLogStart},
    {L"MSG_GLLogEnd", L"Processing ended:", &TMessages::MSG_GLLogEnd},
    {L"MSG_GLLogFail", L"failed", &TMessages::MSG_GLLogFail},
    {L"MSG_GLLogSummary", L"Procesing summary:", &TMessages::MSG_GLLogSummary},
    {L"MSG_GLLogAborted", L"( Aborted by user )", &TMessages::MSG_GLLogAborted},
    {L"MSG_GLLogFIAnalyse", L"file(s) analysed", &TMessages::MSG_GLLogFIAnalyse},
    {L"MSG_GLLogFIExclude", L"file(s) excluded", &TMessages::MSG_GLLogFIExclude},
    {L"MSG_GLLogFIModify", L"file(s) modified", &TMessages::MSG_GLLogFIModify},
    {L"MSG_GLLogFIFail", L"file(s) failed", &TMessages::MSG_GLLogFIFail},
    {L"MSG_GLLogFOAnalyse", L"folder(s) analysed", &TMessages::MSG_GLLogFOAnalyse},
    {L"MSG_GLLogFOExclude", L"folder(s) excluded", &TMessages::MSG_GLLogFOExclude},
    {L"MSG_GLLogFOModify", L"folder(s) modified", &TMessages::MSG_GLLogFOModify},
    {L"MSG_GLLogFOFail", L"folder(s) failed", &TMessages::MSG_GLLogFOFail},
    {L"MSG_GLLogSelected", L"Selected files and folders", &TMessages::MSG_GLLogSelected},
    {L"MSG_GLLogName", L"Report", &TMessages::MSG_GLLogName},
    {L"MSG_GLLogHeaderName", L"Name", &TMessages::MSG_GLLogHeaderName},
    {L"MSG_GLLogHeaderFolder", L"Folder", &TMessages::MSG_GLLogHeaderFolder},
    {L"MSG_GLLogNameSummary", L"KV Summary", &TMessages::MSG_GLLogNameSummary},
    {L"MSG_GLLogNameFISuccess", L"KV File Success", &TMessages::MSG_GLLogNameFISuccess},
    {L"MSG_GLLogNameFIFailure", L"KV File Failure", &TMessages::MSG_GLLogNameFIFailure},
    {L"MSG_GLLogNameFOSuccess", L"KV Folder Success", &TMessages::MSG_GLLogNameFOSuccess},
    {L"MSG_GLLogNameFOFailure", L"KV Folder Failure", &TMessages::MSG_GLLogNameFOFailure},
    {L"MSG_GLLogInfo", L"The following reports were generated:", &TMessages::MSG_GLLogInfo},
    {L"MSG_GLLogInfoDir", L"in folder", &TMessages::MSG_GLLogInfoDir},
    {L"MSG_GLHandoverEmpty", L"The selection handed over is empty.",
     &TMessages::MSG_GLHandoverEmpty},
    {L"MSG_GLHandoverBadVerb",
     L"The selection handed over does not start with a command (0|, 1| or 2|).",
     &TMessages::MSG_GLHandoverBadVerb},
    {L"MSG_GLHandoverNoPicked",
     L"The selection handed over names no picked item to take the properties from.",
     &TMessages::MSG_GLHandoverNoPicked},
    {L"MSG_GLHandoverTaken", L"This window has already taken its selection.",
     &TMessages::MSG_GLHandoverTaken},
    {L"MSG_GLHandoverUnreadable", L"The selection handed over cannot be read.",
     &TMessages::MSG_GLHandoverUnreadable},
    {L"MSG_GLFailAttributes", L"attributes", &TMessages::MSG_GLFailAttributes},
    {L"MSG_GLFailCompression", L"compression", &TMessages::MSG_GLFailCompression},
    {L"MSG_GLFailTimeStamps", L"time stamps", &TMessages::MSG_GLFailTimeStamps},
    {L"MSG_GLFailPhotoDate", L"photo date", &TMessages::MSG_GLFailPhotoDate},
    {L"MSG_GLFailNameCase", L"name case", &TMessages::MSG_GLFailNameCase},
    {L"MSG_GLFailUndoJournal", L"undo journal", &TMessages::MSG_GLFailUndoJournal},
    {L"MSG_GLFailError", L"error %d", &TMessages::MSG_GLFailError},
    {L"MSG_GLFailStampRange", L"a new time stamp lies outside the calendar",
     &TMessages::MSG_GLFailStampRange},
    {L"MSG_GLPhotoReadOnly", L"the file is read-only", &TMessages::MSG_GLPhotoReadOnly},
    {L"MSG_GLPhotoLocked", L"another program holds the file open", &TMessages::MSG_GLPhotoLocked},
    {L"MSG_GLPhotoNotJpeg", L"not a JPEG photo", &TMessages::MSG_GLPhotoNotJpeg},
    {L"MSG_GLPhotoMalformed", L"malformed metadata", &TMessages::MSG_GLPhotoMalformed},
    {L"MSG_GLPhotoTooLarge", L"the metadata segment would grow beyond 64 KB",
     &TMessages::MSG_GLPhotoTooLarge},
    {L"MSG_GLPhotoCannotKeep", L"a part of the photo's metadata could not be kept",
     &TMessages::MSG_GLPhotoCannotKeep},
    {L"MSG_GLPhotoFileSystem", L"the file could not be read or written",
     &TMessages::MSG_GLPhotoFileSystem},
    {L"MSG_GLPhotoOutOfRange", L"the new date lies outside the years 1 to 9999",
     &TMessages::MSG_GLPhotoOutOfRange},
    {L"MSG_GLPhotoSigned", L"a content signature (C2PA) would be broken by any change",
     &TMessages::MSG_GLPhotoSigned},
    {L"MSG_GLPhotoBigTiff", L"64-bit TIFF files are not written", &TMessages::MSG_GLPhotoBigTiff},
    {L"MSG_GLPhotoOverlap", L"a date lies inside other data of the file",
     &TMessages::MSG_GLPhotoOverlap},
    {L"MSG_GLPhotoXmpCannotGrow",
     L"the XMP data would have to grow, which this format does not allow",
     &TMessages::MSG_GLPhotoXmpCannotGrow},
    {L"MSG_GLPhotoItemNotWritable", L"the metadata item is built from other items or protected",
     &TMessages::MSG_GLPhotoItemNotWritable},
    {L"MSG_GLPhotoUntouched", L"dates left unchanged: %s", &TMessages::MSG_GLPhotoUntouched},
    {L"MSG_GLPhotoUntouchedMakerNote", L"maker-note dates",
     &TMessages::MSG_GLPhotoUntouchedMakerNote},
    {L"MSG_GLPhotoUntouchedMovie", L"movie and track times", &TMessages::MSG_GLPhotoUntouchedMovie},
    {L"MSG_GLPhotoUntouchedDngPreview", L"DNG preview dates",
     &TMessages::MSG_GLPhotoUntouchedDngPreview},
    {L"MSG_GLPhotoUntouchedXmp", L"compressed XMP", &TMessages::MSG_GLPhotoUntouchedXmp},
    {L"MSG_GLRunMask", L"Invalid mask \"%s\" at position %d", &TMessages::MSG_GLRunMask},
    {L"MSG_GLRunMaskStars", L"more than 30 \"*\"", &TMessages::MSG_GLRunMaskStars},
    {L"MSG_GLRunMaskSet", L"\"[\" is not closed by \"]\"", &TMessages::MSG_GLRunMaskSet},
    {L"MSG_GLRunNoUndoJournal", L"Nothing was changed: the undo journal cannot be written (%s)",
     &TMessages::MSG_GLRunNoUndoJournal},
    {L"MSG_GLRunEnded", L"The run ended early: %s", &TMessages::MSG_GLRunEnded},
    {L"MSG_GLPhotoUndoJournal", L"the undo journal could not keep the original",
     &TMessages::MSG_GLPhotoUndoJournal, true},
    {L"MSG_GLLogWithoutUndo",
     L"changed without undo: the limit for the undo copies of photos is reached",
     &TMessages::MSG_GLLogWithoutUndo, true},
    {L"MSG_GLLogPhotoWithoutUndo", L"photos changed without undo",
     &TMessages::MSG_GLLogPhotoWithoutUndo, true},
    {L"MSG_GLUndoNothing", L"There is no run to undo.", &TMessages::MSG_GLUndoNothing, true},
    {L"MSG_GLUndoConfirm", L"Undo the run of %s (%d items)?", &TMessages::MSG_GLUndoConfirm, true},
    {L"MSG_GLUndoUnreadable", L"The undo journal cannot be read (%s)",
     &TMessages::MSG_GLUndoUnreadable, true},
    {L"MSG_GLUndoStart", L"Undo started:", &TMessages::MSG_GLUndoStart, true},
    {L"MSG_GLUndoEnd", L"Undo ended:", &TMessages::MSG_GLUndoEnd, true},
    {L"MSG_GLUndoOfRun", L"Run of %s, %d items", &TMessages::MSG_GLUndoOfRun, true},
    {L"MSG_GLUndoProgress", L"%d of %d items undone", &TMessages::MSG_GLUndoProgress, true},
    {L"MSG_GLUndoSummary", L"Undo summary:", &TMessages::MSG_GLUndoSummary, true},
    {L"MSG_GLUndoRestored", L"items restored", &TMessages::MSG_GLUndoRestored, true},
    {L"MSG_GLUndoAlready", L"items already as before", &TMessages::MSG_GLUndoAlready, true},
    {L"MSG_GLUndoRefused", L"items not restored", &TMessages::MSG_GLUndoRefused, true},
    {L"MSG_GLUndoFolders", L"folders outside the run put back", &TMessages::MSG_GLUndoFolders,
     true},
    {L"MSG_GLUndoKept",
     L"The journal is kept: once the items above are dealt with, Undo last run can be run again.",
     &TMessages::MSG_GLUndoKept, true},
    {L"MSG_GLUndoNotRestored", L"not restored", &TMessages::MSG_GLUndoNotRestored, true},
    {L"MSG_GLUndoMoved", L"moved or deleted", &TMessages::MSG_GLUndoMoved, true},
    {L"MSG_GLUndoReplaced", L"replaced by another file", &TMessages::MSG_GLUndoReplaced, true},
    {L"MSG_GLUndoChanged", L"changed since the run: %s", &TMessages::MSG_GLUndoChanged, true},
    {L"MSG_GLUndoFactName", L"name", &TMessages::MSG_GLUndoFactName, true},
    {L"MSG_GLUndoFactAttributes", L"attributes", &TMessages::MSG_GLUndoFactAttributes, true},
    {L"MSG_GLUndoFactCreated", L"created time", &TMessages::MSG_GLUndoFactCreated, true},
    {L"MSG_GLUndoFactModified", L"modified time", &TMessages::MSG_GLUndoFactModified, true},
    {L"MSG_GLUndoFactSize", L"size", &TMessages::MSG_GLUndoFactSize, true},
    {L"MSG_GLUndoFactPhoto", L"photo content", &TMessages::MSG_GLUndoFactPhoto, true},
    {L"MSG_GLUndoPhotoLost", L"restored except its photo date, which was changed without undo",
     &TMessages::MSG_GLUndoPhotoLost, true},
    {L"MSG_ABWebAddress", L"www.korvane.example", &TMessages::MSG_ABWebAddress, true},
    {L"MSG_ABDonateAddress", L"http://www.korvane.example/donate", &TMessages::MSG_ABDonateAddress,
     true},
    {L"MSG_ABGuideMissing", L"The user guide %s was not found.", &TMessages::MSG_ABGuideMissing},
    {L"MSG_ABGuideNoViewer",
     L"The user guide %s cannot be opened: no program for PDF files is set up.",
     &TMessages::MSG_ABGuideNoViewer},
    {L"MSG_GLLogHeaderReason", L"Reason", &TMessages::MSG_GLLogHeaderReason},
    {L"MSG_GLLogReplace", L"The following reports already exist and would be replaced:",
     &TMessages::MSG_GLLogReplace},
    {L"MSG_GLLogReplaceAsk", L"Do you want to replace them ?", &TMessages::MSG_GLLogReplaceAsk},
    {L"MSG_GLLogWriteFail", L"The following report could not be written:",
     &TMessages::MSG_GLLogWriteFail},
};
// Defined here, where the array's full size is known, because the header declares it without a
// bound. The count follows the table as rows are added or removed.
const size_t kKeyedMessageCount = sizeof(kKeyedMessages) / sizeof(kKeyedMessages[0]);

// Copies `format` one character at a time and hands out the arguments strictly in order. "%d" and
// "%s" are treated alike and insert the next string, so numbers must be turned into text first.
// Example: "%d of %d items undone" with {"3", "10"} gives "3 of 10 items undone", and with {"3"}
// alone it gives "3 of %d items undone".
std::wstring FormatPlaceholders(const std::wstring& format,
                                std::initializer_list<std::wstring> args) {
    std::wstring out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' as the very last character fails the bounds test and is copied as it is, so "50%"
        // stays "50%".
        if (format[i] == L'%' && i + 1 < format.size()) {
            wchar_t kind = format[i + 1];
            // "%%" gives one '%' and uses up no argument. Both characters are skipped.
            if (kind == L'%') {
                out += L'%';
                ++i;
                continue;
            }
            // Any other letter after '%', such as "%x" or "%5d", falls through. The '%' is copied
            // and the next character is handled as plain text, so "%5d" stays "%5d". Once the
            // arguments run out, "%d" and "%s" are copied as their two characters.
            if ((kind == L'd' || kind == L's') && next != args.end()) {
                // The argument goes into `out`, not into `format`, so a '%' inside an argument is
                // never read as a placeholder.
                out += *next++;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// A null catalogue means there is no language file. `missing` then stays false for every row and
// ReadMessage supplies each default.
TMessages ResolveMessages(const Catalogue* catalogue) {
    TMessages messages;
    for (const KeyedMessage& m : kKeyedMessages) {
        // True only when a file was read and its "Misc" section has no such key. A key that is
        // present with an empty value is not missing.
        const bool missing = catalogue && !catalogue->hasKey(L"Misc", m.key);
        // Four cases. Without a catalogue, ReadMessage gives the default. When the key is present,
        // ReadMessage gives the stored value, so "MSG_GLUndoNothing=" empties even a flagged row.
        // When the key is absent from a flagged row, the default is copied straight from the
        // table. When the key is absent from an unflagged row, ReadMessage gives the empty text.
        messages.*m.text = m.defaultWhenMissing && missing
                               ? std::wstring(m.defaultText)
                               : ReadMessage(catalogue, m.defaultText, m.key);
    }
    return messages;
}

}  // namespace korv
