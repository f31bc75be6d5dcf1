// The journal folder and the files in it: one journal per run,
// "run-<UTC>-<pid>.kvj", with the photo copies of that run beside it
// ("run-<UTC>-<pid>-<sequence>.kvp"). Everything goes through FileSystem.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/undo/journal_record.h"
#include "sys/clock.h"
#include "sys/file_system.h"

namespace korv {

// The file-system names of volumes, asked once per volume: the question
// costs far more than the rest of an item's facts on some systems.
class VolumeNames {
public:
    std::wstring Of(FileSystem& fs, const std::wstring& drive);

private:
    std::map<std::wstring, std::wstring> names_;  // by upper-case root
};

// Where ReadItemFacts may take what it knows already.
struct FactsSource {
    VolumeNames* volumes = nullptr;  // file-system names asked before
    // The item's directory entry, just read by a folder search: no second
    // look-up for the name, attributes, stamps and size.
    const FindData* found = nullptr;
    bool identity = true;  // false: the file ID is not asked for
    // The item, opened already by its writes: the file ID is read through
    // it rather than by opening the item once more.
    ItemHandle* opened = nullptr;
};

// Reads the item at `path` as it is on disk now: FindFirstFileW for the
// name as stored, attributes, stamps and size; the file identity and the
// volume's file-system name where the file system gives them.
ErrorCode ReadItemFacts(FileSystem& fs, const std::wstring& path, ItemFacts& out,
                        const FactsSource& how = {});

// "20240101T140930123Z": sorts as the times do.
std::wstring JournalTimeText(FileTime utc);

class JournalFolder {
public:
    // `root` is the folder itself (%LOCALAPPDATA%\Korvane\Undo in use).
    JournalFolder(FileSystem& fs, std::wstring root);
    const std::wstring& root() const { return root_; }
    std::wstring PathOf(const std::wstring& name) const { return root_ + L'\\' + name; }

    // Creates the folder and any missing folder above it.
    ErrorCode Ensure();
    // The journals' file names, oldest first.
    std::vector<std::wstring> Journals() const;
    // The newest journal that no complete undo has restored; empty if none.
    std::wstring NewestNotUndone() const;
    // Deletes every journal and photo copy but those of `keep` (a journal
    // file name); what cannot be deleted now is left for the next run.
    void RemoveAllBut(const std::wstring& keep);

private:
    FileSystem& fs_;
    std::wstring root_;
};

// Reads a journal's whole records (a torn last record is left out).
ErrorCode ReadJournal(FileSystem& fs, const std::wstring& path, std::vector<JournalRecord>& out);

// Appends one record to a finished journal (the Undone mark).
ErrorCode AppendToJournal(FileSystem& fs, const std::wstring& path, const JournalRecord& record);

// A journal being written: held open share-read; every record is written
// at once (WriteFile), the buffers are flushed at most once a second and at
// the end.
class JournalWriter {
public:
    static std::unique_ptr<JournalWriter> Create(FileSystem& fs, Clock& clock,
                                                 const std::wstring& path, ErrorCode& error);
    ErrorCode Append(const JournalRecord& record);
    ErrorCode Flush();
    uint64_t bytesWritten() const { return written_; }

private:
    JournalWriter(std::unique_ptr<File> file, Clock& clock);
    std::unique_ptr<File> file_;
    Clock& clock_;
    uint64_t lastFlushMs_;
    uint64_t written_ = 0;
    bool unflushed_ = false;
};

}  // namespace korv
