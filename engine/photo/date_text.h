// The text forms of a photo date: the EXIF date text "YYYY:MM:DD HH:MM:SS",
// its three-digit sub-second companion and the XMP date text.
#pragma once

#include <string>

#include "core/datetime.h"
#include "engine/photo/exif_tag.h"

namespace korv {

// 19 characters, seconds truncated; the value 0 gives 19 spaces. False when
// the value lies outside the years 1..9999.
bool FormatExifDateText(TDateTime value, std::string& out);
// The milliseconds of the value as three digits ("005").
std::string FormatSubSecText(TDateTime value);

// Writes `value` as `width` decimal digits with leading zeros at `at`
// (cheaper than formatted printing, which a run does per date tag).
void PutDigits(std::string& s, size_t at, size_t width, int value);

// Reads a date tag with its optional sub-second tag. False for a tag that is
// missing, not ASCII, empty or not a valid date.
bool ParseExifDate(const TExifTag* date, const TExifTag* subSec, TDateTime& out);

}  // namespace korv
