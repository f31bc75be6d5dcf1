/*
 * Builds small PNG and WebP files chunk by chunk and checks how the engine's layout and growth
 * plans treat them. PngChunk and WebPChunk frame data in each format's chunk layout, and Png and
 * WebP wrap chunk lists into whole files around a fixed one-pixel image. DateTiff and DatePacket
 * supply metadata that holds the old dates. BlockText, FindBlock, ExpectTiled and PatchBlocks read
 * a PhotoLayout's blocks, regions and CRC spans, and Rebuilt replays an XmpGrowthPlan against the
 * source bytes. RunOnBytes writes bytes to a temporary file and pipes a shell command over it; on
 * Windows it reports that nothing ran.
 */
#include "png_webp_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/photo/crc32.h"

namespace korv::test {

namespace {

// Most significant byte first: 13 gives 00 00 00 0D, the order PNG uses for chunk lengths and
// CRCs.
void PutBe32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
// Least significant byte first, as RIFF sizes need: 13 gives 0D 00 00 00.
void PutLe32(Bytes& out, uint32_t v) {
    for (int s = 0; s <= 24; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The zero bytes are appended after build, so the offsets inside the TIFF are unaffected; extra =
// 1 gives an odd-sized block, which makes a WebP EXIF chunk take a pad byte.
Bytes DateTiff(ByteOrder order, size_t extra) {
    TiffBlock t;
    t.order = order;
    t.ifd0 = {Ascii(0x0132, kOldExif)};
    t.exif = {Ascii(0x9003, kOldExif), Ascii(0x9004, kOldExif)};
    Bytes b = t.build();
    b.resize(b.size() + extra);
    return b;
}

// The packet is built once without padding to measure it, then again asking for the difference:
// bare 700 and size 2000 asks for 1300; a size at or below the bare size asks for none.
std::string DatePacket(size_t size) {
    const std::string bare = XmpPacket({{"exif:DateTimeOriginal", kOldXmp}});
    return XmpPacket({{"exif:DateTimeOriginal", kOldXmp}},
                     size > bare.size() ? size - bare.size() : 0);
}

// A missing file leaves the stream failed and yields empty bytes, so callers must check for
// emptiness themselves.
Bytes FixtureFile(const std::string& folder, const std::string& name) {
    std::ifstream in(std::string(KORV_SOURCE_DIR) + "/tests/fixtures/photo/" + folder + "/" + name,
                     std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The length field counts only the data, and the CRC covers type and data but not the length. An
// empty IEND is therefore 12 bytes with its CRC taken over 4.
Bytes PngChunk(const std::string& type, const Bytes& data) {
    Bytes out;
    out.reserve(12 + data.size());
    PutBe32(out, static_cast<uint32_t>(data.size()));
    for (char c : type) out.push_back(static_cast<uint8_t>(c));
    for (uint8_t b : data) out.push_back(b);
    // Starts 4 bytes in so the CRC skips the length field.
    PutBe32(out, Crc32(out.data() + 4, out.size() - 4));
    return out;
}

// Chunks in `before` land between IHDR and IDAT and those in `after` between IDAT and IEND, so a
// test chooses which side of the image data a metadata chunk sits on.
Bytes Png(const std::vector<Bytes>& before, const std::vector<Bytes>& after) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto add = [&](const Bytes& b) { out.insert(out.end(), b.begin(), b.end()); };
    // 1x1, 8-bit grey; the image data is a stored zlib block of one scan line.
    add(PngChunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}));
    for (const auto& c : before) add(c);
    add(PngChunk("IDAT",
                 {0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01}));
    for (const auto& c : after) add(c);
    add(PngChunk("IEND", {}));
    return out;
}

// Fields are separated by single NULs, and the compression method byte is always 0. The text is
// appended as given with no terminator; the `compressed` flag sets only the flag byte.
Bytes ITxt(const std::string& keyword, const std::string& text, bool compressed,
           const std::string& language, const std::string& translated) {
    Bytes out = ToBytes(keyword);
    out.push_back(0);
    out.push_back(compressed ? 1 : 0);
    out.push_back(0);
    out.insert(out.end(), language.begin(), language.end());
    out.push_back(0);
    out.insert(out.end(), translated.begin(), translated.end());
    out.push_back(0);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The size field holds the unpadded data size, while the pad byte follows the data. The 17-byte
// VP8L therefore reads size 17 and takes 8 + 17 + 1 = 26 bytes.
Bytes WebPChunk(const std::string& fourcc, const Bytes& data) {
    Bytes out = ToBytes(fourcc);
    PutLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
    return out;
}

// The RIFF size counts from "WEBP" onward, which is the file size minus the 8 bytes of "RIFF" and
// the size field.
Bytes WebP(const std::vector<Bytes>& chunks) {
    Bytes body = ToBytes("WEBP");
    for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes out = ToBytes("RIFF");
    PutLe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The flags go in the first byte, and the other nine bytes are zero. WebP stores the canvas width
// and height minus one, so zeros mean 1x1.
Bytes Vp8x(uint8_t flags) { return WebPChunk("VP8X", {flags, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }

Bytes Vp8l() {
    // cwebp -lossless of one grey pixel.
    return WebPChunk("VP8L", {0x2f, 0x00, 0x00, 0x00, 0x00, 0x07, 0x50, 0xbf, 0xfa, 0xd5, 0xaf,
                              0xff, 0x81, 0x88, 0xe8, 0x7f, 0x00});
}

// Extents are joined in order, so a block split across several extents reads as one string.
std::string BlockText(const Bytes& file, const MetadataBlock& block) {
    std::string s;
    for (const auto& e : block.extents) s += Text(file, e.pos, e.length);
    return s;
}

// Gives the first block whose `where` matches, or nullptr when none does.
const MetadataBlock* FindBlock(const PhotoLayout& layout, const std::string& where) {
    for (const auto& b : layout.blocks)
        if (b.where == where) return &b;
    return nullptr;
}

// Spans are sorted by start and walked with `at` as the end of coverage so far, and each span must
// begin exactly there. For example, [0,8) [8,33) [30,50) reports an overlap at 33. Finally,
// coverage must end at fileSize.
void ExpectTiled(const PhotoLayout& layout, uint64_t fileSize) {
    std::vector<std::pair<uint64_t, uint64_t>> spans;
    for (const auto& b : layout.blocks)
        for (const auto& e : b.extents) spans.push_back({e.pos, e.pos + e.length});
    for (const auto& r : layout.regions) spans.push_back({r.from, r.to});
    std::sort(spans.begin(), spans.end());
    uint64_t at = 0;
    for (const auto& [from, to] : spans) {
        EXPECT_EQ(from, at) << "gap or overlap at " << at;
        // max keeps a span nested inside an earlier one from pulling coverage back.
        at = std::max(at, to);
    }
    EXPECT_EQ(at, fileSize);
}

// Pieces are appended in plan order, either as a copied source range or as literal bytes. A source
// range running past the end of `src` is reported as a failure.
Bytes Rebuilt(const Bytes& src, const XmpGrowthPlan& plan) {
    Bytes out;
    for (const auto& p : plan.rebuild) {
        if (p.fromSource) {
            EXPECT_LE(p.pos + p.len, src.size());
            out.insert(out.end(), src.begin() + static_cast<long>(p.pos),
                       src.begin() + static_cast<long>(p.pos + p.len));
        } else {
            out.insert(out.end(), p.bytes.begin(), p.bytes.end());
        }
    }
    return out;
}

// Equal lengths are required so no offset in the file moves. Each extent is searched from its
// start, and a match counts only if it ends inside that extent. Resuming at at + 1 also finds
// overlapping occurrences.
int PatchBlocks(Bytes& file, const PhotoLayout& layout, const std::string& from,
                const std::string& to) {
    EXPECT_EQ(from.size(), to.size());
    int n = 0;
    for (const auto& b : layout.blocks)
        for (const auto& e : b.extents)
            for (size_t at = Find(file, from, e.pos);
                 at != std::string::npos && at + from.size() <= e.pos + e.length;
                 at = Find(file, from, at + 1)) {
                std::copy(to.begin(), to.end(), file.begin() + static_cast<long>(at));
                ++n;
            }
    // CRCs are recomputed only after every patch, since a CRC taken earlier would miss later
    // changes. Each is stored big-endian at c.at over [from, to).
    for (const auto& c : layout.crcs) {
        const uint32_t crc = Crc32(file.data() + c.from, c.to - c.from);
        for (int i = 0; i < 4; ++i) file[c.at + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    }
    return n;
}

// Only the path's existence is checked, not whether the tool runs.
bool HaveTool(const std::string& path, std::string& why) {
#ifdef _WIN32
    why = path + ": the outside tools run on the native build only";
    return false;
#else
    if (std::filesystem::exists(path)) return true;
    why = path + " is not installed";
    return false;
#endif
}

// The process id plus a per-process counter keeps temp names distinct. The path is single-quoted
// and stderr merged into `out`. `ran` stays false if popen fails, and `status` is -1 unless the
// child exited normally. Setting KORV_KEEP leaves the file behind for inspection.
ToolRun RunOnBytes(const std::string& command, const Bytes& file, const std::string& ext) {
    ToolRun run;
#ifndef _WIN32
    static int serial = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("korv-pngwebp-" + std::to_string(::getpid()) + "-" +
                       std::to_string(++serial) + "." + ext);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    FILE* p = popen((command + " '" + path.string() + "' 2>&1").c_str(), "r");
    if (p) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
        const int status = pclose(p);
        run.ran = true;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!getenv("KORV_KEEP")) std::filesystem::remove(path);
#else
    (void)command, (void)file, (void)ext;
#endif
    return run;
}

// Date lines are matched with find, so the expected text can be followed by more on its line.
// Warnings are compared as sets of lines, which ignores order and repeats.
void ExpectExiftoolReads(const Bytes& before, const Bytes& after, const std::string& ext,
                         const std::string& exifDate, const std::string& xmpDate) {
    const std::string dates = RunOnBytes(
                                  "exiftool -s -G1 -a -EXIF:DateTimeOriginal -EXIF:CreateDate "
                                  "-XMP-exif:DateTimeOriginal",
                                  after, ext)
                                  .out;
    for (const std::string& line : {"[ExifIFD]       DateTimeOriginal                : " + exifDate,
                                    "[ExifIFD]       CreateDate                      : " + exifDate,
                                    "[XMP-exif]      DateTimeOriginal                : " + xmpDate})
        EXPECT_NE(dates.find(line), std::string::npos) << line << " in\n" << dates;
    auto warnings = [&](const Bytes& file) {
        std::set<std::string> lines;
        std::istringstream in(RunOnBytes("exiftool -s -a -validate -warning", file, ext).out);
        for (std::string l; std::getline(in, l);) lines.insert(l);
        return lines;
    };
    EXPECT_EQ(warnings(after), warnings(before));
}

// Only the first occurrence of `old` is replaced, and a packet without it comes back unchanged.
// This covers both element and attribute forms; if no '<' or quote follows, the replacement runs
// to the end of the packet.
std::string WithXmpDate(std::string packet, const std::string& old, const std::string& value) {
    const size_t at = packet.find(old);
    if (at == std::string::npos) return packet;
    const size_t end = packet.find_first_of("<\"", at);
    return packet.replace(at, end - at, value);
}

}  // namespace korv::test
