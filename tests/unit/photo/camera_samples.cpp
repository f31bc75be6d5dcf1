/*
 * Finds the camera sample JPEGs a package installs and derives test inputs from them: a complete
 * JPEG around each sample's leading segments, or the bare TIFF block of its Exif segment.
 * DateTextSeconds turns a 19-character date text into a seconds count, and InsideADateText uses it
 * to decide whether a changed byte falls within such a text. Both JPEG walkers step through
 * segments by their two-byte big-endian length and stop at the scan marker or at a segment that
 * runs past the data.
 */
#include "camera_samples.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <system_error>

namespace korv::test {

std::filesystem::path CameraSamplesFolder() {
#ifdef _WIN32
    return L"Z:\\usr\\share\\gocode\\src\\github.com\\rwcarlsen\\goexif\\exif";
#else
    return "/usr/share/gocode/src/github.com/rwcarlsen/goexif/exif";
#endif
}

std::vector<CameraSample> CameraSamples() {
    std::vector<CameraSample> samples;
    // The folder itself and its "samples" and "corrupt" subfolders are listed; only .jpg files
    // count, and those under "corrupt" are flagged broken.
    for (const char* sub : {"", "samples", "corrupt"}) {
        // The error_code overload turns a missing folder into an empty listing instead of an
        // exception, so an absent package yields no samples.
        std::error_code e;
        for (const auto& entry :
             std::filesystem::directory_iterator(CameraSamplesFolder() / sub, e))
            if (entry.path().extension() == ".jpg")
                samples.push_back({entry.path(), std::string(sub) == "corrupt"});
    }
    // Sorting by path gives the same sample order on each run, whatever order the directory lists
    // them in.
    std::sort(samples.begin(), samples.end(),
              [](const CameraSample& a, const CameraSample& b) { return a.file < b.file; });
    return samples;
}

Bytes ReadWholeFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes WholeJpegAround(const Bytes& sample) {
    if (sample.size() < 2 || sample[0] != 0xFF || sample[1] != 0xD8) return {};
    size_t p = 2;
    while (p + 4 <= sample.size() && sample[p] == 0xFF && sample[p + 1] != 0xDA &&
           sample[p + 1] != 0xD9) {
        // The length field counts itself but not the marker: FF E1 00 10 at p = 2 gives next = 2 +
        // 2 + 16 = 20.
        const size_t next = p + 2 + (size_t{sample[p + 2]} << 8 | sample[p + 3]);
        if (next > sample.size()) break;
        p = next;
    }
    // A sample that already reaches a scan is used as it is; otherwise the tiny image is appended
    // without its own first two bytes, so only one start marker remains.
    if (p + 2 <= sample.size() && sample[p] == 0xFF && sample[p + 1] == 0xDA) return sample;
    Bytes out(sample.begin(), sample.begin() + static_cast<long>(p));
    const Bytes tiny = TinyImage();
    out.insert(out.end(), tiny.begin() + 2, tiny.end());
    return out;
}

Bytes ExifBlockOf(const Bytes& jpeg) {
    static const char kExif[] = "Exif\0\0";
    for (size_t p = 2; p + 4 <= jpeg.size() && jpeg[p] == 0xFF && jpeg[p + 1] != 0xDA;) {
        const size_t end = p + 2 + (size_t{jpeg[p + 2]} << 8 | jpeg[p + 3]);
        if (end > jpeg.size()) break;
        if (jpeg[p + 1] == 0xE1 && end >= p + 10 &&
            std::equal(kExif, kExif + 6, jpeg.begin() + static_cast<long>(p + 4)))
            return Bytes(jpeg.begin() + static_cast<long>(p + 10),
                         jpeg.begin() + static_cast<long>(end));
        p = end;
    }
    return {};
}

// Only the first 19 characters are checked, so trailing fractions or zones are ignored; fields are
// not range-checked.
std::optional<int64_t> DateTextSeconds(const std::string& text) {
    static const char shape[] = "dddd:dd:dd dd:dd:dd";
    if (text.size() < 19) return std::nullopt;
    for (size_t i = 0; i < 19; ++i) {
        const char c = text[i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c))
                            : !(c == shape[i] || (i < 10 && c == '-') || (i == 10 && c == 'T')))
            return std::nullopt;
    }
    auto n = [&](size_t at, size_t len) { return std::stoll(text.substr(at, len)); };
    // Days from civil: exact for any proleptic Gregorian date.
    int64_t y = n(0, 4), m = n(5, 2);
    const int64_t d = n(8, 2);
    // Counting years from March puts the leap day last: January and February become months 10 and
    // 11 of the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    m = m > 2 ? m - 3 : m + 9;
    // For 2015:08:13, m becomes 5 and doy = 767 / 5 + 13 - 1 = 165.
    const int64_t doy = (153 * m + 2) / 5 + d - 1;
    // Day zero is 0000-03-01; the tests only use differences.
    const int64_t days = era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return days * 86400 + n(11, 2) * 3600 + n(14, 2) * 60 + n(17, 2);
}

bool InsideADateText(const Bytes& b, size_t at) {
    // Tries every 19-byte window that could hold `at`: for at = 5, starts 0 through 5.
    for (size_t start = at >= 18 ? at - 18 : 0; start <= at; ++start)
        if (start + 19 <= b.size() &&
            DateTextSeconds(std::string(b.begin() + static_cast<long>(start),
                                        b.begin() + static_cast<long>(start + 19))))
            return true;
    return false;
}

}  // namespace korv::test
