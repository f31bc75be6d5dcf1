// The journal's records on disk: every kind survives the round trip, and a
// record cut short or damaged ends the readable journal without harm.
#include "engine/undo/journal_record.h"

#include "engine/undo/sha256.h"

#include <gtest/gtest.h>

namespace korv {
namespace {

std::vector<JournalRecord> EveryKind() {
    ItemFacts facts;
    facts.path = L"C:\\" + std::wstring(1000, L'd') +
                 L"\\\u00e9t\u00e9.JPG";  // longer than MAX_PATH
    facts.name = L"\u00e9t\u00e9.JPG";
    facts.idKnown = true;
    facts.volumeSerial = 0xA1B2C3D4;
    facts.fileId = 0x0123456789ABCDEFull;
    facts.fileSystem = L"NTFS";
    facts.attributes = 0x2827;
    facts.created = {132000000001234567ull};
    facts.modified = {132000000007654321ull};
    facts.accessed = {1};
    facts.size = 5'000'000'000ull;

    std::vector<JournalRecord> out(8);
    out[0].type = RecordType::Header;
    out[0].started = {133000000000000001ull};
    out[0].processId = 4242;
    out[1].type = RecordType::Intent;
    out[1].sequence = 7;
    out[1].parts = 0x1F;
    out[1].facts = facts;
    out[2].type = RecordType::Done;
    out[2].sequence = 7;
    out[2].facts = facts;
    out[2].facts.name = L"\u00c9T\u00c9.JPG";
    out[2].photoHash = std::string(32, '\x5a');
    out[3].type = RecordType::PhotoRange;
    out[3].sequence = 7;
    out[3].offset = 1234;
    out[3].bytes = std::string("\0\xff\x01 bytes", 9);
    out[4].type = RecordType::PhotoCopy;
    out[4].sequence = 8;
    out[4].copyName = L"run-1-2-8.kvp";
    out[5].type = RecordType::PhotoLost;
    out[5].sequence = 9;
    out[6].type = RecordType::End;
    out[7].type = RecordType::Undone;
    return out;
}

void ExpectSame(const JournalRecord& a, const JournalRecord& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.sequence, b.sequence);
    EXPECT_EQ(a.parts, b.parts);
    EXPECT_EQ(a.facts, b.facts);
    EXPECT_EQ(a.started, b.started);
    EXPECT_EQ(a.processId, b.processId);
    EXPECT_EQ(a.offset, b.offset);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.copyName, b.copyName);
    EXPECT_EQ(a.photoHash, b.photoHash);
}

TEST(JournalRecord, EveryKindRoundTrips) {
    const auto records = EveryKind();
    std::string bytes;
    for (const auto& r : records) bytes += EncodeRecord(r);
    const auto back = DecodeRecords(bytes);
    ASSERT_EQ(back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) ExpectSame(back[i], records[i]);
}

TEST(JournalRecord, TornOrDamagedTailIsIgnored) {
    const auto records = EveryKind();
    std::string whole;
    for (size_t i = 0; i + 1 < records.size(); ++i) whole += EncodeRecord(records[i]);
    const std::string last = EncodeRecord(records[1]);  // a long one
    // Cut anywhere inside the last record: the ones before it stay whole.
    for (size_t cut = 0; cut < last.size(); ++cut)
        EXPECT_EQ(DecodeRecords(whole + last.substr(0, cut)).size(), records.size() - 1) << cut;
    EXPECT_EQ(DecodeRecords(whole + last).size(), records.size());

    // A flipped bit anywhere in a record drops it and all after it.
    for (size_t at = 0; at < last.size(); at += 7) {
        std::string damaged = last;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_EQ(DecodeRecords(whole + damaged + EncodeRecord(records[6])).size(),
                  records.size() - 1)
            << at;
    }
}

TEST(JournalRecord, ADoneWithoutPathReadsBackWithItsIntentsPath) {
    const auto records = EveryKind();
    JournalRecord done = records[2];
    done.facts.path.clear();
    JournalRecord other = done;  // another item's: no Intent of its own before it
    other.sequence = 8;
    const std::string whole = EncodeRecord(records[1]) + EncodeRecord(done) + EncodeRecord(other);
    // The length of the whole records is that of their bytes as written,
    // whatever the reader filled in: a torn tail is cut off there.
    size_t wholeBytes = 0;
    const auto back = DecodeRecords(whole + EncodeRecord(records[1]).substr(0, 20), &wholeBytes);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(wholeBytes, whole.size());
    EXPECT_EQ(back[1].facts.path, records[1].facts.path);
    EXPECT_EQ(back[1].facts.name, done.facts.name);
    EXPECT_EQ(back[2].facts.path, L"");
}

TEST(JournalRecord, Crc32OfKnownInput) { EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u); }

TEST(JournalRecord, Sha256OfKnownInputs) {
    auto hex = [](const std::string& input, size_t pieces) {
        Sha256 sha;
        // Fed in uneven pieces: the block buffer must join them.
        for (size_t at = 0, n = input.size() / pieces + 1; at < input.size(); at += n)
            sha.Update(input.data() + at, std::min(n, input.size() - at));
        std::string out;
        for (uint8_t b : sha.Finish())
            out += "0123456789abcdef"[b >> 4], out += "0123456789abcdef"[b & 15];
        return out;
    };
    EXPECT_EQ(hex("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    for (size_t pieces : {1, 3, 7})
        EXPECT_EQ(hex(two, pieces),
                  "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(std::string(1'000'000, 'a'), 13),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
}  // namespace korv
