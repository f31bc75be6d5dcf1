/*
 * Manages the undo journals of runs: "run-*.kvj" files in one folder, each holding a sequence of
 * encoded records. JournalFolder creates the folder, lists the journals in name order, finds the
 * newest one not ending in an Undone record, and deletes other journals and their .kvp files.
 * JournalWriter appends records during a run, flushing at most about once a second and cutting off
 * a failed write. AppendToJournal and ReadJournal reopen an existing journal. ReadItemFacts
 * gathers an item's recorded facts, dropping the file identity on FAT-family volumes.
 */
#include "engine/undo/journal_file.h"

#include <algorithm>
#include <cwctype>

#include "core/path_parts.h"
#include "sys/time_zone.h"

namespace korv {

namespace {

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::wstring Stem(const std::wstring& journalName) {
    // Expects a name ending in ".kvj" and removes its last four characters.
    return journalName.substr(0, journalName.size() - 4);  // without ".kvj"
}

// Pads with leading zeros and keeps wider values whole. For example, Digits(7, 3) gives "007" and
// Digits(12345, 4) gives "12345".
std::wstring Digits(int value, int width) {
    std::wstring s = std::to_wstring(value);
    return std::wstring(static_cast<size_t>(std::max(0, width - static_cast<int>(s.size()))),
                        L'0') +
           s;
}

bool IsFatFamily(const std::wstring& fileSystem) {
    std::wstring upper = fileSystem;
    for (auto& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    // The test ignores case: "fat32" becomes "FAT32" and matches the prefix, and "exFAT" matches
    // exactly.
    return upper.rfind(L"FAT", 0) == 0 || upper == L"EXFAT";
}

// Returns only non-folder entries. A search that fails yields an empty list, so callers see an
// empty folder rather than an error.
std::vector<std::wstring> ListNames(FileSystem& fs, const std::wstring& folder) {
    std::vector<std::wstring> names;
    FindData entry;
    ErrorCode error = err::kSuccess;
    auto search = fs.findFirst(folder + L"\\*", entry, error);
    if (!search) return names;
    do {
        if ((entry.attributes & attr::kDirectory) == 0) names.push_back(entry.name);
    } while (search->next(entry));
    return names;
}

}  // namespace

// Caches one answer per drive. The key is upper-cased so "c:" and "C:" share one lookup, and a
// failed query is cached as an empty name so it is not asked again.
std::wstring VolumeNames::Of(FileSystem& fs, const std::wstring& drive) {
    std::wstring key = drive;
    for (auto& c : key) c = static_cast<wchar_t>(std::towupper(c));
    const auto known = names_.find(key);
    if (known != names_.end()) return known->second;
    std::wstring name;
    if (fs.volumeFileSystemName(drive + L'\\', name) != err::kSuccess) name.clear();
    return names_[key] = name;
}

ErrorCode ReadItemFacts(FileSystem& fs, const std::wstring& path, ItemFacts& out,
                        const FactsSource& how) {
    FindData entry;
    if (how.found) {
        entry = *how.found;
    } else {
        ErrorCode error = err::kSuccess;
        // A search that fails yet reports success is turned into "file not found", so the caller
        // always gets an error code.
        if (!fs.findFirst(path, entry, error))
            return error == err::kSuccess ? err::kFileNotFound : error;
    }
    out = ItemFacts{};
    out.path = path;
    out.name = entry.name;
    out.attributes = entry.attributes;
    out.created = entry.created;
    out.modified = entry.modified;
    out.accessed = entry.accessed;
    out.size = entry.size;
    // Asks the already open handle for the identity first and falls back to the path only if that
    // fails.
    if (how.identity && how.opened)
        out.idKnown = how.opened->identity(out.volumeSerial, out.fileId) == err::kSuccess;
    if (how.identity && !out.idKnown)
        out.idKnown = fs.fileIdentity(path, out.volumeSerial, out.fileId) == err::kSuccess;
    // A FAT volume's file index changes with the entry's place: it is no
    // identity there.
    const std::wstring drive = DrivePart(path);
    if (how.volumes && !drive.empty())
        out.fileSystem = how.volumes->Of(fs, drive);
    else if (!drive.empty() &&
             fs.volumeFileSystemName(drive + L'\\', out.fileSystem) != err::kSuccess)
        out.fileSystem.clear();
    // Example: on "FAT32" idKnown becomes false even when an identity call succeeded.
    if (IsFatFamily(out.fileSystem)) out.idKnown = false;
    return err::kSuccess;
}

std::wstring JournalTimeText(FileTime utc) {
    SystemTime st;
    // A time that cannot be converted gives a fixed text of the same width instead of an error.
    if (!fileTimeToSystemTime(utc, st)) return L"00000000T000000000Z";
    return Digits(st.year, 4) + Digits(st.month, 2) + Digits(st.day, 2) + L'T' +
           Digits(st.hour, 2) + Digits(st.minute, 2) + Digits(st.second, 2) +
           Digits(st.milliseconds, 3) + L'Z';
}

JournalFolder::JournalFolder(FileSystem& fs, std::wstring root) : fs_(fs), root_(std::move(root)) {
    while (!root_.empty() && (root_.back() == L'\\' || root_.back() == L'/')) root_.pop_back();
}

ErrorCode JournalFolder::Ensure() {
    uint32_t attributes = 0;
    if (fs_.getAttributes(root_, attributes) == err::kSuccess)
        return (attributes & attr::kDirectory) ? err::kSuccess : err::kDirectoryName;
    // Every folder from the drive down: an existing one may answer "access
    // denied" rather than "already exists", so only the end result counts.
    const size_t start = DrivePart(root_).size();
    ErrorCode refused = err::kPathNotFound;
    // Creates each prefix ending at a separator, plus the whole path. For "C:\a\b" with drive part
    // "C:", this creates "C:\a", then "C:\a\b".
    for (size_t at = start + 2; at <= root_.size(); ++at) {
        if (at < root_.size() && root_[at] != L'\\' && root_[at] != L'/') continue;
        const ErrorCode e = fs_.createDirectory(root_.substr(0, at));
        // Keeps the last real refusal, which is returned only if the folder is still missing
        // afterwards.
        if (e != err::kSuccess && e != err::kAlreadyExists) refused = e;
    }
    if (fs_.getAttributes(root_, attributes) != err::kSuccess) return refused;
    return (attributes & attr::kDirectory) ? err::kSuccess : err::kDirectoryName;
}

// The result is sorted by name, and NewestNotUndone walks it from the end.
std::vector<std::wstring> JournalFolder::Journals() const {
    std::vector<std::wstring> out;
    for (auto& name : ListNames(fs_, root_))
        if (name.rfind(L"run-", 0) == 0 && EndsWith(name, L".kvj")) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

std::wstring JournalFolder::NewestNotUndone() const {
    const auto names = Journals();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        std::vector<JournalRecord> records;
        // A journal that cannot be read or has no records is skipped. If every journal is skipped
        // or undone, the result is empty.
        if (ReadJournal(fs_, PathOf(*it), records) != err::kSuccess || records.empty()) continue;
        if (records.back().type != RecordType::Undone) return *it;
    }
    return {};
}

// Deletes every run-*.kvj and run-*.kvp file except `keep` and the .kvp files named after keep's
// stem plus '-'. Example: keeping "run-7.kvj" keeps "run-7-a.kvp" and deletes "run-6.kvj". Files
// not starting with "run-" are left alone.
void JournalFolder::RemoveAllBut(const std::wstring& keep) {
    const std::wstring stem = Stem(keep);
    for (auto& name : ListNames(fs_, root_)) {
        if (name.rfind(L"run-", 0) != 0 || name == keep) continue;
        if (EndsWith(name, L".kvp") && name.rfind(stem + L'-', 0) == 0) continue;
        if (EndsWith(name, L".kvj") || EndsWith(name, L".kvp")) fs_.deleteFile(PathOf(name));
    }
}

ErrorCode ReadJournal(FileSystem& fs, const std::wstring& path, std::vector<JournalRecord>& out) {
    ErrorCode error = err::kSuccess;
    // Sharing write access lets this read a journal that a writer still holds open.
    auto file = fs.openFile(path, FileAccess::Read, share::kRead | share::kWrite,
                            Disposition::OpenExisting, error);
    if (!file) return error;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (const ErrorCode e = file->read(buffer, sizeof buffer, got)) return e;
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    out = DecodeRecords(bytes);
    return err::kSuccess;
}

ErrorCode AppendToJournal(FileSystem& fs, const std::wstring& path, const JournalRecord& record) {
    ErrorCode error = err::kSuccess;
    auto file = fs.openFile(path, FileAccess::ReadWrite, share::kRead, Disposition::OpenExisting,
                            error);
    if (!file) return error;
    // Whole records only: a torn tail left by a crash is cut off first.
    std::vector<JournalRecord> records;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        size_t got = 0;
        if (const ErrorCode e = file->read(buffer, sizeof buffer, got)) return e;
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    size_t end = 0;
    // `end` becomes the offset just after the last whole record, and the file is cut back to it.
    DecodeRecords(bytes, &end);
    if (const ErrorCode e = file->seek(end)) return e;
    if (const ErrorCode e = file->truncate()) return e;
    const std::string framed = EncodeRecord(record);
    if (const ErrorCode e = file->write(framed.data(), framed.size())) return e;
    return file->flush();
}

JournalWriter::JournalWriter(std::unique_ptr<File> file, Clock& clock)
    : file_(std::move(file)), clock_(clock), lastFlushMs_(clock.milliseconds()) {}

std::unique_ptr<JournalWriter> JournalWriter::Create(FileSystem& fs, Clock& clock,
                                                     const std::wstring& path, ErrorCode& error) {
    // CreateNew fails when the file already exists, so an earlier journal is never overwritten.
    auto file = fs.openFile(path, FileAccess::ReadWrite, share::kRead, Disposition::CreateNew,
                            error);
    if (!file) return nullptr;
    return std::unique_ptr<JournalWriter>(new JournalWriter(std::move(file), clock));
}

ErrorCode JournalWriter::Append(const JournalRecord& record) {
    const std::string framed = EncodeRecord(record);
    if (const ErrorCode e = file_->write(framed.data(), framed.size())) {
        // A record half written would hide every later one: cut it off.
        file_->seek(written_);
        file_->truncate();
        return e;
    }
    written_ += framed.size();
    unflushed_ = true;
    // Records stay unflushed until an Append a second or more after the last flush, or an explicit
    // Flush.
    if (clock_.milliseconds() - lastFlushMs_ >= 1000) return Flush();
    return err::kSuccess;
}

ErrorCode JournalWriter::Flush() {
    // Does nothing when nothing was appended since the last flush. The flush time is recorded
    // before flushing, even if the flush then fails.
    if (!unflushed_) return err::kSuccess;
    lastFlushMs_ = clock_.milliseconds();
    unflushed_ = false;
    return file_->flush();
}

}  // namespace korv
