// The hand-over string by which the extension (or the single command-line
// argument) passes the selection: the verb digit, "|", for verb 1 the picked
// path and "|", then every selected path followed by "|". Example:
// 0|C:\Photos\a.jpg|D:\|. Text after the last "|" is ignored.
#pragma once

#include <string>
#include <vector>

#include "lang/messages.h"

namespace korv {

// The verbs of the three menu commands.
inline constexpr int kVerbChange = 0;      // derive initial values from the selection
inline constexpr int kVerbUseCurrent = 1;  // take them from the picked item
inline constexpr int kVerbUseSaved = 2;    // keep the saved configuration

enum class HandoverError {
    None,
    Empty,              // no text at all
    BadVerb,            // does not start with "0|", "1|" or "2|"
    MissingPickedPath,  // verb 1 without a picked path ended by "|"
    AlreadyTaken,       // the selection of this process was taken before
};

struct Handover {
    int verb = -1;
    std::wstring picked;              // verb 1 only
    std::vector<std::wstring> paths;  // in hand-over order, empty fields left out
};

struct HandoverParse {
    HandoverError error = HandoverError::None;
    Handover handover;
    bool ok() const { return error == HandoverError::None; }
};

// Splits a hand-over string. An empty field ("||") names no item and is left
// out; a path of any length is taken whole.
HandoverParse ParseHandover(const std::wstring& text);

// A sentence for the user that says what is wrong with the hand-over, from
// the message catalogue; the one-argument form gives the English default.
std::wstring DescribeHandoverError(HandoverError error, const TMessages& messages);
std::wstring DescribeHandoverError(HandoverError error);

}  // namespace korv
