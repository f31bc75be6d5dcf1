// The Exif blocks of real cameras of many makers that a Debian package
// ships for its own tests (most files cut off right after the block, three
// blocks broken on purpose), and what the tests make of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "photo_fixtures.h"

namespace korv::test {

// Where the package puts them, as this build's file API names it.
std::filesystem::path CameraSamplesFolder();

struct CameraSample {
    std::filesystem::path file;
    bool broken = false;  // made broken on purpose: only no harm is asked
};
// Every sample, sorted; none when the package is missing.
std::vector<CameraSample> CameraSamples();

Bytes ReadWholeFile(const std::filesystem::path& p);

// The sample's complete segments up to the image, then the tiny image's
// tables and scan: a whole JPEG around the camera's own Exif block.
Bytes WholeJpegAround(const Bytes& sample);
// The TIFF block of a JPEG's Exif segment, or nothing.
Bytes ExifBlockOf(const Bytes& jpeg);

// Seconds since a fixed day of "YYYY:MM:DD HH:MM:SS" (also with '-' and 'T'
// as XMP writes it) at the start of `text`.
std::optional<int64_t> DateTextSeconds(const std::string& text);
// Whether byte `at` of `b` lies inside a date text.
bool InsideADateText(const Bytes& b, size_t at);

}  // namespace korv::test
