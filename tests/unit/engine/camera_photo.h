// The photos of the engine's photo runs, built with the photo store's test
// fixtures (kept in their own file: their names clash with the in-memory
// volume's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korv::test {

// A camera photo: DateTime, DateTimeOriginal and DateTimeDigitized at
// 2015:08:13 12:34:56, sub-second "12" for the original date, and an XMP
// packet with room to spare that carries the three twins. Dates stored
// without their terminating null leave no room to patch them in place.
std::vector<uint8_t> CameraPhoto(bool nullTerminated = true);

// A photo whose date tags read well but whose Exif segment is so nearly
// full that the dates cannot grow to take their terminating nulls: the photo
// store cannot write it and leaves it as it was.
std::vector<uint8_t> FullSegmentPhoto();

// The camera photo cut inside its Exif segment.
std::vector<uint8_t> TruncatedPhoto();

// How often `needle` occurs in `bytes`.
size_t CountOf(const std::vector<uint8_t>& bytes, const std::string& needle);

}  // namespace korv::test
