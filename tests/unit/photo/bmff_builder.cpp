/*
 * Builds ISO base media files in memory for the photo tests. AppendBe and the box helpers produce
 * big-endian size-prefixed boxes. HeifSpec::build first lays each item's bytes into mdat or idat
 * bodies through Place. It then builds meta once to learn its length and again with real file
 * positions, and joins ftyp, meta, the extra boxes, mdat and the trailing bytes. Cr3File nests
 * Canon and XMP uuid boxes the same way, and Through reassembles bytes from file extents.
 */
#include "bmff_builder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korv::test {

// Each UUID is written as 32 hex digits, which UuidBox turns into 16 bytes.
const char* const kC2paUuid = "d8fec3d61b0e483c92975828877ec481";
const char* const kCanonUuid = "85c0b687820f11e08111f4ce462b6a48";
const char* const kXmpUuid = "be7acfcb97a942e89c71999491e3afac";

// Writes the low `bytes` bytes of v, most significant first. With v = 0x0102 and bytes = 4 the
// output is 00 00 01 02, and with bytes = 0 nothing is written.
void AppendBe(Bytes& out, uint64_t v, unsigned bytes) {
    for (unsigned i = bytes; i-- > 0;) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes AsBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The 32-bit size counts the 8-byte header plus the body, so a 5-byte body gives size 13. The type
// is expected to be four characters.
Bytes Box(const std::string& type, const Bytes& body) {
    Bytes out;
    AppendBe(out, 8 + body.size(), 4);
    return Cat({out, AsBytes(type), body});
}

// A size field of 1 tells readers the real size follows the type as 64 bits, so the header is 16
// bytes.
Bytes LargeBox(const std::string& type, const Bytes& body) {
    Bytes out;
    AppendBe(out, 1, 4);
    out = Cat({out, AsBytes(type)});
    AppendBe(out, 16 + body.size(), 8);
    return Cat({out, body});
}

// A version byte and three zero flag bytes precede the body.
Bytes FullBox(const std::string& type, uint8_t version, const Bytes& body) {
    return Box(type, Cat({Bytes{version, 0, 0, 0}, body}));
}

Bytes UuidBox(const std::string& uuidHex, const Bytes& body) {
    Bytes uuid;
    // Reads the hex two digits at a time. std::stoi throws on a non-hex pair, and substr throws
    // when the text is shorter than 32 characters.
    for (size_t i = 0; i < 32; i += 2)
        uuid.push_back(static_cast<uint8_t>(std::stoi(uuidHex.substr(i, 2), nullptr, 16)));
    return Box("uuid", Cat({uuid, body}));
}

// The leading 4-byte value is the offset to the TIFF header: 6 when "Exif\0\0" sits between them,
// 0 otherwise.
Bytes ExifItem(const Bytes& tiff, bool withExifHeader) {
    Bytes out;
    AppendBe(out, withExifHeader ? 6 : 0, 4);
    if (withExifHeader) out = Cat({out, Bytes{'E', 'x', 'i', 'f', 0, 0}});
    return Cat({out, tiff});
}

HeifSpec SmallHeif(std::vector<HeifItemSpec> metadata) {
    HeifSpec s;
    // Item 1 is an hvc1 image stored whole in the mdat. It comes first, matching HeifSpec's
    // default primary of 1.
    s.items.push_back({1, "hvc1", "", "", 0, 0, AsBytes("IMAGE-DATA-OF-THE-PRIMARY"), 0, {}});
    for (auto& m : metadata) s.items.push_back(std::move(m));
    return s;
}

namespace {

// A run of one item's bytes, as an offset and length within the mdat or idat body.
struct Piece {
    uint64_t at = 0, length = 0;  // within the mdat or idat body
};

// Lays the items' bytes out in the mdat and idat bodies, three filler bytes
// before every piece so that the pieces of an item never touch.
void Place(const HeifSpec& s, Bytes& mdat, Bytes& idat,
           std::map<uint32_t, std::vector<Piece>>& at) {
    for (const HeifItemSpec& it : s.items) {
        // Items of method 2 get no bytes and no Piece. Meta later gives them one empty extent.
        if (it.method == 2) continue;
        Bytes& body = it.method == 0 ? mdat : idat;
        size_t from = 0;
        std::vector<size_t> cuts = it.cutsAt;
        // The data size closes the last piece. Data of 10 bytes with cutsAt {4} yields pieces of 4
        // and 6 bytes, each preceded by "~~~". Cuts must ascend and stay within the data.
        cuts.push_back(it.data.size());
        for (size_t cut : cuts) {
            body.insert(body.end(), {'~', '~', '~'});
            // The piece's offset is taken after the filler, so it points at the item's first byte.
            at[it.id].push_back({body.size(), cut - from});
            body.insert(body.end(), it.data.begin() + static_cast<long>(from),
                        it.data.begin() + static_cast<long>(cut));
            from = cut;
        }
    }
}

Bytes Meta(const HeifSpec& s, const Bytes& idat, const std::map<uint32_t, std::vector<Piece>>& at,
           uint64_t mdatBody) {
    // iloc version 2 uses 32-bit item counts and ids, while versions 0 and 1 use 16-bit ones.
    const bool wideIds = s.ilocVersion == 2;
    // The hdlr body is a zero pre_defined field, handler "pict", then 12 reserved bytes and the
    // empty name's terminator.
    Bytes hdlr{0, 0, 0, 0};
    hdlr = Cat({hdlr, AsBytes("pict"), Bytes(13, 0)});
    Bytes pitm;
    AppendBe(pitm, s.primary, 2);

    Bytes infos;
    AppendBe(infos, s.items.size(), 2);
    for (const HeifItemSpec& it : s.items) {
        Bytes e;
        AppendBe(e, it.id, 2);
        AppendBe(e, it.protection, 2);
        // infe version 2: 16-bit id, protection index, four-character type and an empty item name.
        // A mime item adds its content type and, when given, its encoding.
        e = Cat({e, AsBytes(it.type), Bytes{0}});
        if (it.type == "mime") {
            e = Cat({e, AsBytes(it.contentType), Bytes{0}});
            if (!it.contentEncoding.empty()) e = Cat({e, AsBytes(it.contentEncoding), Bytes{0}});
        }
        infos = Cat({infos, FullBox("infe", 2, e)});
    }

    Bytes refs;
    for (const HeifItemSpec& it : s.items) {
        // A cdsc entry is written from this item, with one reference, to the item it describes.
        if (!it.describes) continue;
        Bytes r;
        AppendBe(r, it.id, 2);
        AppendBe(r, 1, 2);
        AppendBe(r, it.describes, 2);
        refs = Cat({refs, Box("cdsc", r)});
    }

    // The first byte packs the offset and length sizes. The second holds the base offset size in
    // its high nibble and zero in the low one.
    Bytes loc{static_cast<uint8_t>(s.offsetSize << 4 | s.lengthSize),
              static_cast<uint8_t>(s.baseSize << 4)};
    AppendBe(loc, s.items.size(), wideIds ? 4 : 2);
    for (const HeifItemSpec& it : s.items) {
        AppendBe(loc, it.id, wideIds ? 4 : 2);
        if (s.ilocVersion >= 1) AppendBe(loc, it.method, 2);
        AppendBe(loc, 0, 2);  // data reference: this file
        // Mdat pieces are placed by file position through mdatBody. Idat pieces are relative to
        // the idat body, so their body is 0, and the method field is written only from version 1.
        const uint64_t body = it.method == 0 ? mdatBody : 0;
        const auto found = at.find(it.id);
        const std::vector<Piece> pieces = found == at.end() ? std::vector<Piece>{{0, 0}}
                                                            : found->second;
        // With a base offset field, the base holds where the body starts, or
        // the whole position when there is no offset field.
        uint64_t base = 0;
        // With a mdat body at 100 and a piece at 3: offsetSize 4 gives base 100 and extent offset
        // 3, while offsetSize 0 gives base 103 and an extent offset field of zero bytes.
        if (s.baseSize) base = s.offsetSize ? body : body + pieces[0].at;
        AppendBe(loc, base, s.baseSize);
        AppendBe(loc, pieces.size(), 2);
        for (const Piece& p : pieces) {
            AppendBe(loc, body + p.at - base, s.offsetSize);
            AppendBe(loc, p.length, s.lengthSize);
        }
    }
    Bytes parts = Cat({FullBox("hdlr", 0, hdlr), FullBox("pitm", 0, pitm),
                       FullBox("iinf", 0, infos), FullBox("iloc", s.ilocVersion, loc)});
    // iref and idat are added only when there is something to put in them.
    if (!refs.empty()) parts = Cat({parts, FullBox("iref", 0, refs)});
    if (!idat.empty()) parts = Cat({parts, Box("idat", idat)});
    return FullBox("meta", 0, parts);
}

}  // namespace

Bytes HeifSpec::build() const {
    Bytes mdat, idat;
    std::map<uint32_t, std::vector<Piece>> at;
    Place(*this, mdat, idat, at);
    // The major brand, minor version 0 and the same brand as the only compatible brand.
    const Bytes ftyp = Box("ftyp", Cat({AsBytes(brand), Bytes(4, 0), AsBytes(brand)}));
    Bytes between;
    for (const Bytes& b : moreBoxes) between = Cat({between, b});
    const uint64_t mdatHeader = largeMdat ? 16 : 8;
    // The meta box's size does not depend on the positions it holds.
    const uint64_t metaSize = Meta(*this, idat, at, 0).size();
    const uint64_t mdatBody = ftyp.size() + metaSize + between.size() + mdatHeader;
    const Bytes meta = Meta(*this, idat, at, mdatBody);
    Bytes mdatBox = largeMdat ? LargeBox("mdat", mdat) : Box("mdat", mdat);
    // Only the leading 32-bit size field is set to 0.
    if (mdatToEnd) std::fill(mdatBox.begin(), mdatBox.begin() + 4, 0);
    return Cat({ftyp, meta, between, mdatBox, trailing});
}

// The sensor data is "RAW-SENSOR-DATA" followed by `sensorBytes` bytes of 0x5A, so tests can grow
// the mdat without changing the metadata.
Bytes Cr3File(const Bytes& cmt1, const Bytes& cmt2, const std::string& xmp, size_t sensorBytes) {
    const Bytes ftyp = Box("ftyp", Cat({AsBytes("crx "), Bytes{0, 0, 0, 1}, AsBytes("crx isom")}));
    const Bytes canon = UuidBox(
        kCanonUuid, Cat({Box("CNCV", AsBytes("CanonCR3_001/00.09.00/00.00.00")), Box("CMT1", cmt1),
                         Box("CMT2", cmt2), Box("CMT3", AsBytes("MAKERNOTE-DIRECTORY"))}));
    const Bytes mvhd = FullBox("mvhd", 0, Bytes(96, 1));
    const Bytes trak = Box("trak", FullBox("tkhd", 0, Bytes(80, 2)));
    const Bytes moov = Box("moov", Cat({canon, mvhd, trak}));
    Bytes sensor = AsBytes("RAW-SENSOR-DATA");
    sensor.resize(sensor.size() + sensorBytes, 0x5A);
    return Cat({ftyp, moov, UuidBox(kXmpUuid, AsBytes(xmp)), Box("mdat", sensor)});
}

Bytes ReadFixture(const std::string& name) {
    const std::string path = std::string(KORV_SOURCE_DIR) + "/tests/fixtures/photo/" + name;
    std::ifstream f(path, std::ios::binary);
    // A missing file throws runtime_error with the full path, rather than handing the test empty
    // bytes.
    if (!f) throw std::runtime_error("missing fixture " + path);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Bytes Through(const Bytes& file, const std::vector<FileExtent>& extents) {
    Bytes out;
    for (const FileExtent& e : extents) {
        // Any extent reaching past the file's end throws before anything is copied from it.
        if (e.pos + e.length > file.size()) throw std::out_of_range("extent past the end");
        out.insert(out.end(), file.begin() + static_cast<long>(e.pos),
                   file.begin() + static_cast<long>(e.pos + e.length));
    }
    return out;
}

}  // namespace korv::test
