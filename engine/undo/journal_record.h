// The records of an undo journal and their bytes on disk. Every record is
// framed as [payload length: u32][CRC-32 of the payload: u32][payload], all
// little-endian, so that a reader can tell a record cut short by a crash
// from a whole one and ignore it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/photo/crc32.h"
#include "sys/types.h"

namespace korv {

// An item as it is on disk; values are read from disk, never from log texts.
struct ItemFacts {
    std::wstring path;  // the full path
    std::wstring name;  // exactly as stored
    bool idKnown = false;
    uint32_t volumeSerial = 0;
    uint64_t fileId = 0;
    std::wstring fileSystem;  // "NTFS", "FAT32", ... (empty: unknown)
    uint32_t attributes = 0;
    FileTime created, modified, accessed;
    uint64_t size = 0;
    bool operator==(const ItemFacts&) const = default;
};

enum class RecordType : uint8_t {
    Header = 1,      // start time and process of the run
    Intent = 2,      // an item before its writes
    Done = 3,        // the same item after them
    End = 4,         // the run is over
    PhotoRange = 5,  // original bytes of a range an in-place write patched
    PhotoCopy = 6,   // a copy of the whole original, kept beside the journal
    PhotoLost = 7,   // the photo was changed without undo (cap reached)
    Undone = 8,      // a complete undo restored this run
    // A folder whose modified time the writes inside it may move, as it
    // was before the first of them (sequence: the folder's own number)...
    FolderBefore = 9,
    // ...and as the run left it, recorded at the end.
    FolderAfter = 10,
};

// A Done record whose path is its Intent's stores an empty path; the reader
// fills it in again, so that every Done read back carries its full path.
struct JournalRecord {
    RecordType type = RecordType::End;
    uint64_t sequence = 0;   // the item's; 0 for Header, End and Undone
    uint32_t parts = 0;      // Intent: the undo_part bits the plan changes
    ItemFacts facts;         // Intent and Done
    FileTime started;        // Header
    uint32_t processId = 0;  // Header
    uint64_t offset = 0;     // PhotoRange
    std::string bytes;       // PhotoRange
    std::wstring copyName;   // PhotoCopy: file name in the journal folder
    // Intent and Done of a photo the plan writes: SHA-256 of its bytes as
    // they were and as the write left them (32 bytes; empty: not read).
    std::string photoHash;
};

// The framed bytes of one record.
std::string EncodeRecord(const JournalRecord& record);

// The whole records at the start of `bytes`, in order. Reading stops at the
// first record that is cut short or fails its check: nothing after it can
// be trusted.
// `wholeBytes`, if given, gets the length of the whole records read.
std::vector<JournalRecord> DecodeRecords(const std::string& bytes, size_t* wholeBytes = nullptr);

}  // namespace korv
