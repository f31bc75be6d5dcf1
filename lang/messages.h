// The keyed messages: every user-visible text that is not part of a window's
// design, with its English default. `korvapp` resolves them all once at
// start-up (ResolveMessages) into one TMessages; the texts never change
// afterwards.
#pragma once

#include <initializer_list>
#include <string>

#include "lang/catalogue.h"

namespace korv {

// One resolved text per key, named as the key.
struct TMessages {
    std::wstring MSG_GLListItem;
    std::wstring MSG_GLButOkWarning;
    std::wstring MSG_GLLaunchHint;
    std::wstring MSG_GLShellNoData;
    std::wstring MSG_GLRightClickHint;
    std::wstring MSG_GLToggleHint;
    std::wstring MSG_GLDetailedHint;
    std::wstring MSG_GLByteSizeHint;
    std::wstring MSG_GLKbyteSizeHint;
    std::wstring MSG_GLMbyteSizeHint;
    std::wstring MSG_GLGbyteSizeHint;
    std::wstring MSG_GLSimulation;
    std::wstring MSG_FODefaultHint;
    std::wstring MSG_FOSelectionHint;
    std::wstring MSG_FOCopyDateTimeHint;
    std::wstring MSG_FOCopyAttributeHint;
    std::wstring MSG_FIDefaultHint;
    std::wstring MSG_FISelectionHint;
    std::wstring MSG_FICopyDateTimeHint;
    std::wstring MSG_FICopyAttributeHint;
    std::wstring MSG_GLDateMinMax;
    std::wstring MSG_GLNumerical;
    std::wstring MSG_GLSizeMinMax;
    std::wstring MSG_FIExcludeAll;
    std::wstring MSG_FOExcludeAll;
    std::wstring MSG_GLInvalidMask;
    std::wstring MSG_GLLogProgress;
    std::wstring MSG_GLLogCurrent;
    std::wstring MSG_GLLogStart;
    std::wstring MSG_GLLogEnd;
    std::wstring MSG_GLLogFail;
    std::wstring MSG_GLLogSummary;
    std::wstring MSG_GLLogAborted;
    std::wstring MSG_GLLogFIAnalyse;
    std::wstring MSG_GLLogFIExclude;
    std::wstring MSG_GLLogFIModify;
    std::wstring MSG_GLLogFIFail;
    std::wstring MSG_GLLogFOAnalyse;
    std::wstring MSG_GLLogFOExclude;
    std::wstring MSG_GLLogFOModify;
    std::wstring MSG_GLLogFOFail;
    std::wstring MSG_GLLogSelected;
    std::wstring MSG_GLLogName;
    std::wstring MSG_GLLogHeaderName;
    std::wstring MSG_GLLogHeaderFolder;
    std::wstring MSG_GLLogNameSummary;
    std::wstring MSG_GLLogNameFISuccess;
    std::wstring MSG_GLLogNameFIFailure;
    std::wstring MSG_GLLogNameFOSuccess;
    std::wstring MSG_GLLogNameFOFailure;
    std::wstring MSG_GLLogInfo;
    std::wstring MSG_GLLogInfoDir;
    // What is wrong with a hand-over string (core/handover.h).
    std::wstring MSG_GLHandoverEmpty;
    std::wstring MSG_GLHandoverBadVerb;
    std::wstring MSG_GLHandoverNoPicked;
    std::wstring MSG_GLHandoverTaken;
    std::wstring MSG_GLHandoverUnreadable;
    // Why an item failed, and the errors that end a run.
    std::wstring MSG_GLFailAttributes;
    std::wstring MSG_GLFailCompression;
    std::wstring MSG_GLFailTimeStamps;
    std::wstring MSG_GLFailPhotoDate;
    std::wstring MSG_GLFailNameCase;
    std::wstring MSG_GLFailUndoJournal;
    std::wstring MSG_GLFailError;
    std::wstring MSG_GLFailStampRange;
    std::wstring MSG_GLPhotoReadOnly;
    std::wstring MSG_GLPhotoLocked;
    std::wstring MSG_GLPhotoNotJpeg;
    std::wstring MSG_GLPhotoMalformed;
    std::wstring MSG_GLPhotoTooLarge;
    std::wstring MSG_GLPhotoCannotKeep;
    std::wstring MSG_GLPhotoFileSystem;
    std::wstring MSG_GLPhotoOutOfRange;
    std::wstring MSG_GLPhotoSigned;
    std::wstring MSG_GLPhotoBigTiff;
    std::wstring MSG_GLPhotoOverlap;
    std::wstring MSG_GLPhotoXmpCannotGrow;
    std::wstring MSG_GLPhotoItemNotWritable;
    std::wstring MSG_GLPhotoUntouched;
    std::wstring MSG_GLPhotoUntouchedMakerNote;
    std::wstring MSG_GLPhotoUntouchedMovie;
    std::wstring MSG_GLPhotoUntouchedDngPreview;
    std::wstring MSG_GLPhotoUntouchedXmp;
    std::wstring MSG_GLRunMask;
    std::wstring MSG_GLRunNoUndoJournal;
    std::wstring MSG_GLRunMaskStars;
    std::wstring MSG_GLRunMaskSet;
    std::wstring MSG_GLRunEnded;
    // The undo journal and "Undo last run".
    std::wstring MSG_GLPhotoUndoJournal;
    std::wstring MSG_GLLogWithoutUndo;
    std::wstring MSG_GLLogPhotoWithoutUndo;
    std::wstring MSG_GLUndoNothing;
    std::wstring MSG_GLUndoConfirm;
    std::wstring MSG_GLUndoUnreadable;
    std::wstring MSG_GLUndoStart;
    std::wstring MSG_GLUndoEnd;
    std::wstring MSG_GLUndoOfRun;
    std::wstring MSG_GLUndoProgress;
    std::wstring MSG_GLUndoSummary;
    std::wstring MSG_GLUndoRestored;
    std::wstring MSG_GLUndoAlready;
    std::wstring MSG_GLUndoRefused;
    std::wstring MSG_GLUndoFolders;
    std::wstring MSG_GLUndoKept;
    std::wstring MSG_GLUndoNotRestored;
    std::wstring MSG_GLUndoMoved;
    std::wstring MSG_GLUndoReplaced;
    std::wstring MSG_GLUndoChanged;
    std::wstring MSG_GLUndoFactName;
    std::wstring MSG_GLUndoFactAttributes;
    std::wstring MSG_GLUndoFactCreated;
    std::wstring MSG_GLUndoFactModified;
    std::wstring MSG_GLUndoFactSize;
    std::wstring MSG_GLUndoFactPhoto;
    std::wstring MSG_GLUndoPhotoLost;
    // The About page: the web and donation addresses (empty hides the
    // link) and what Help says when the user guide cannot be opened.
    std::wstring MSG_ABWebAddress;
    std::wstring MSG_ABDonateAddress;
    std::wstring MSG_ABGuideMissing;
    std::wstring MSG_ABGuideNoViewer;
    std::wstring MSG_GLLogHeaderReason;
    std::wstring MSG_GLLogReplace;
    std::wstring MSG_GLLogReplaceAsk;
    std::wstring MSG_GLLogWriteFail;
};

struct KeyedMessage {
    const wchar_t* key;
    const wchar_t* defaultText;
    std::wstring TMessages::*text;  // where korvapp keeps it
    // A language file that lacks the key keeps the default (only an empty
    // value empties it), for texts that older files cannot know.
    bool defaultWhenMissing = false;
};

// Every keyed message of korvapp, in the order they are resolved.
extern const KeyedMessage kKeyedMessages[];
extern const size_t kKeyedMessageCount;

// The keys that the Explorer extension reads from the same file on its own,
// value by value; it falls back to the default when a value is missing or
// empty and does not expand "*|*".
struct ExtensionMessage {
    const wchar_t* key;
    const wchar_t* defaultText;
};
inline constexpr ExtensionMessage kExtMenu{L"MSG_GLMenu", L"Change Attributes"};
inline constexpr ExtensionMessage kExtMenuPick{L"MSG_GLMenuPick",
                                               L"Change Attributes / Use Current"};
inline constexpr ExtensionMessage kExtMenuLast{L"MSG_GLMenuLast", L"Change Attributes / Use Saved"};
inline constexpr ExtensionMessage kExtNoMain{L"MSG_GLNoMain",
                                             L"Unable to execute Korvane (korvapp.exe)"};
inline constexpr ExtensionMessage kExtensionMessages[] = {kExtMenu, kExtMenuPick, kExtMenuLast,
                                                          kExtNoMain};

// `format` with each "%d" or "%s" replaced by the next argument and "%%" by
// "%". Placeholders beyond the arguments stay as they are, so a translated
// text with more, fewer or other placeholders than its default is shown
// without reading memory it should not.
std::wstring FormatPlaceholders(const std::wstring& format,
                                std::initializer_list<std::wstring> args);

// ReadMessage for every entry of kKeyedMessages.
TMessages ResolveMessages(const Catalogue* catalogue);

}  // namespace korv
