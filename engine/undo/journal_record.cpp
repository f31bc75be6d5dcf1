/*
 * Turns journal records into framed bytes and back again. EncodeRecord writes a type byte and then
 * the fields that type carries through Writer, and puts the payload's length and CRC-32 in front
 * of it. DecodeRecords walks the frames, checks each length and CRC, and parses the payload with
 * Reader in DecodePayload. DecodePayload must read exactly the fields EncodeRecord wrote, in the
 * same order. Counted strings are a u32 count followed by either 16-bit units (text) or raw bytes
 * (blob).
 */
#include "engine/undo/journal_record.h"

#include <cstdint>

namespace korv {

namespace {

// The frame header: the u32 payload length, then the u32 CRC, 8 bytes in all.
constexpr size_t kFrame = 8;
// Far above any real record; a length beyond it is damage, not a record.
constexpr uint32_t kMaxPayload = 64u << 20;

// Appends values least significant byte first: u32(0x01020304) appends 04 03 02 01.
class Writer {
public:
    void u8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // The count is in wchar_t units, not bytes, and each unit takes two bytes, low byte first;
    // only the low 16 bits of a unit are kept.
    void text(const std::wstring& s) {
        u32(static_cast<uint32_t>(s.size()));
        for (wchar_t c : s) {
            u8(static_cast<uint8_t>(c & 0xFF));
            u8(static_cast<uint8_t>((c >> 8) & 0xFF));
        }
    }
    void blob(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        out += s;
    }
    std::string out;
};

// Each read checks the bytes left before it moves, and returns false without moving when too few
// remain, so a short payload fails instead of reading past its end.
class Reader {
public:
    Reader(const char* data, size_t size)
        : p_(reinterpret_cast<const uint8_t*>(data)), left_(size) {}
    bool u8(uint8_t& v) {
        if (left_ < 1) return false;
        v = *p_++;
        --left_;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
        p_ += 4;
        left_ -= 4;
        return true;
    }
    bool u64(uint64_t& v) {
        if (left_ < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += 8;
        left_ -= 8;
        return true;
    }
    bool text(std::wstring& s) {
        uint32_t n = 0;
        // Compares against the units that fit in what is left instead of multiplying n, so a huge
        // count cannot overflow: with left_ = 5 and n = 3, 5 / 2 = 2 < 3 fails.
        if (!u32(n) || left_ / 2 < n) return false;
        s.resize(n);
        for (uint32_t i = 0; i < n; ++i)
            s[i] = static_cast<wchar_t>(p_[2 * i] | (p_[2 * i + 1] << 8));
        p_ += 2 * static_cast<size_t>(n);
        left_ -= 2 * static_cast<size_t>(n);
        return true;
    }
    bool blob(std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || left_ < n) return false;
        s.assign(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        left_ -= n;
        return true;
    }
    bool atEnd() const { return left_ == 0; }

private:
    const uint8_t* p_;
    size_t left_;
};

// GetFacts must read these fields in this same order; changing one function without the other
// misreads every later field.
void PutFacts(Writer& w, const ItemFacts& f) {
    w.text(f.path);
    w.text(f.name);
    w.u8(f.idKnown ? 1 : 0);
    w.u32(f.volumeSerial);
    w.u64(f.fileId);
    w.text(f.fileSystem);
    w.u32(f.attributes);
    w.u64(f.created.ticks);
    w.u64(f.modified.ticks);
    w.u64(f.accessed.ticks);
    w.u64(f.size);
}

bool GetFacts(Reader& r, ItemFacts& f) {
    uint8_t idKnown = 0;
    const bool ok = r.text(f.path) && r.text(f.name) && r.u8(idKnown) && r.u32(f.volumeSerial) &&
                    r.u64(f.fileId) && r.text(f.fileSystem) && r.u32(f.attributes) &&
                    r.u64(f.created.ticks) && r.u64(f.modified.ticks) && r.u64(f.accessed.ticks) &&
                    r.u64(f.size);
    // Set even when a read failed; the caller drops the record on false anyway.
    f.idKnown = idKnown != 0;
    return ok;
}

// An unknown type byte matches no case, so ok stays false and the record is rejected. atEnd makes
// trailing bytes count as damage, just as missing bytes do.
bool DecodePayload(const char* data, size_t size, JournalRecord& rec) {
    Reader r(data, size);
    uint8_t type = 0;
    if (!r.u8(type)) return false;
    rec.type = static_cast<RecordType>(type);
    bool ok = false;
    switch (rec.type) {
        case RecordType::Header: ok = r.u64(rec.started.ticks) && r.u32(rec.processId); break;
        case RecordType::Intent:
            ok = r.u64(rec.sequence) && r.u32(rec.parts) && GetFacts(r, rec.facts) &&
                 r.blob(rec.photoHash);
            break;
        case RecordType::Done:
            ok = r.u64(rec.sequence) && GetFacts(r, rec.facts) && r.blob(rec.photoHash);
            break;
        case RecordType::FolderBefore:
        case RecordType::FolderAfter: ok = r.u64(rec.sequence) && GetFacts(r, rec.facts); break;
        case RecordType::End:
        case RecordType::Undone: ok = true; break;
        case RecordType::PhotoRange:
            ok = r.u64(rec.sequence) && r.u64(rec.offset) && r.blob(rec.bytes);
            break;
        case RecordType::PhotoCopy: ok = r.u64(rec.sequence) && r.text(rec.copyName); break;
        case RecordType::PhotoLost: ok = r.u64(rec.sequence); break;
    }
    return ok && r.atEnd();
}

}  // namespace

// The payload is built first, because its length and CRC go in front of it.
std::string EncodeRecord(const JournalRecord& rec) {
    Writer w;
    w.u8(static_cast<uint8_t>(rec.type));
    switch (rec.type) {
        case RecordType::Header:
            w.u64(rec.started.ticks);
            w.u32(rec.processId);
            break;
        case RecordType::Intent:
            w.u64(rec.sequence);
            w.u32(rec.parts);
            PutFacts(w, rec.facts);
            w.blob(rec.photoHash);
            break;
        case RecordType::Done:
            w.u64(rec.sequence);
            PutFacts(w, rec.facts);
            w.blob(rec.photoHash);
            break;
        case RecordType::FolderBefore:
        case RecordType::FolderAfter:
            w.u64(rec.sequence);
            PutFacts(w, rec.facts);
            break;
        case RecordType::End:
        case RecordType::Undone: break;
        case RecordType::PhotoRange:
            w.u64(rec.sequence);
            w.u64(rec.offset);
            w.blob(rec.bytes);
            break;
        case RecordType::PhotoCopy:
            w.u64(rec.sequence);
            w.text(rec.copyName);
            break;
        case RecordType::PhotoLost: w.u64(rec.sequence); break;
    }
    Writer frame;
    frame.u32(static_cast<uint32_t>(w.out.size()));
    frame.u32(Crc32(w.out.data(), w.out.size()));
    // An End record has a one-byte payload, so its frame is 4 + 4 + 1 = 9 bytes.
    return frame.out + w.out;
}

std::vector<JournalRecord> DecodeRecords(const std::string& bytes, size_t* wholeBytes) {
    std::vector<JournalRecord> out;
    size_t at = 0;
    // Index of the latest Intent, so that a later Done with an empty path can take that Intent's
    // path.
    size_t lastIntent = SIZE_MAX;  // index in `out`
    // The offset never passes the end of the bytes, so the subtraction cannot wrap. Fewer than 8
    // bytes left means a torn header, and reading stops.
    while (bytes.size() - at >= kFrame) {
        Reader frame(bytes.data() + at, kFrame);
        uint32_t length = 0, crc = 0;
        frame.u32(length);
        frame.u32(crc);
        // The length is bounded first, so a damaged length can neither reach past the buffer nor
        // stand for a record larger than kMaxPayload.
        if (length > kMaxPayload || bytes.size() - at - kFrame < length) break;
        const char* payload = bytes.data() + at + kFrame;
        if (Crc32(payload, length) != crc) break;
        JournalRecord rec;
        if (!DecodePayload(payload, length, rec)) break;
        // Refills a path only from the Intent of the same sequence; an empty path with no such
        // Intent stays empty.
        if (rec.type == RecordType::Done && rec.facts.path.empty() && lastIntent != SIZE_MAX &&
            out[lastIntent].sequence == rec.sequence)
            rec.facts.path = out[lastIntent].facts.path;
        if (rec.type == RecordType::Intent) lastIntent = out.size();
        out.push_back(std::move(rec));
        at += kFrame + length;
    }
    // The offset just after the last whole record: two 9-byte End frames followed by 5 stray bytes
    // give 18.
    if (wholeBytes) *wholeBytes = at;
    return out;
}

}  // namespace korv
