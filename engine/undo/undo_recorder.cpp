#include "engine/undo/undo_recorder.h"

#include <cwctype>

#include "core/path_parts.h"
#include "engine/undo/sha256.h"

namespace korv {

UndoRecorder::UndoRecorder(FileSystem& fs, Clock& clock, std::wstring root, uint32_t processId,
                           uint64_t photoCopyCap)
    : fs_(fs),
      clock_(clock),
      folder_(fs, std::move(root)),
      processId_(processId),
      cap_(photoCopyCap) {}

UndoRecorder::~UndoRecorder() {
    if (writer_) End();
}

ErrorCode UndoRecorder::Begin() {
    if (const ErrorCode e = folder_.Ensure()) return e;
    JournalRecord header;
    header.type = RecordType::Header;
    header.started = clock_.utcNow();
    header.processId = processId_;
    name_ = L"run-" + JournalTimeText(header.started) + L'-' + std::to_wstring(processId_) +
            L".kvj";
    ErrorCode error = err::kSuccess;
    writer_ = JournalWriter::Create(fs_, clock_, folder_.PathOf(name_), error);
    if (!writer_) return error;
    if ((error = writer_->Append(header)) == err::kSuccess) error = writer_->Flush();
    if (error != err::kSuccess) {
        writer_.reset();
        fs_.deleteFile(folder_.PathOf(name_));
        return error;
    }
    // Undo restores the last run only: older journals have had their turn.
    folder_.RemoveAllBut(name_);
    return err::kSuccess;
}

ErrorCode UndoRecorder::Intent(const std::wstring& path, uint32_t parts, const FindData* found,
                               ItemHandle* opened) {
    if (!writer_) return err::kInvalidHandle;
    intentOpen_ = false;
    JournalRecord rec;
    rec.type = RecordType::Intent;
    rec.sequence = sequence_ + 1;
    rec.parts = parts;

    // A rename or a rewritten photo moves the modified time of the folder
    // that holds the item: that folder is recorded before the first of them.
    std::wstring folder = FolderPart(path);
    while (folder.size() > 1 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    std::wstring key = folder;
    for (auto& ch : key) ch = static_cast<wchar_t>(std::towlower(ch));
    if ((parts & (undo_part::kName | undo_part::kPhoto)) &&
        folder.size() > DrivePart(folder).size() + 1 && folders_.find(key) == folders_.end()) {
        JournalRecord before;
        before.type = RecordType::FolderBefore;
        before.sequence = folders_.size() + 1;
        if (const ErrorCode e = ReadItemFacts(fs_, folder, before.facts, {&volumes_})) return e;
        if (const ErrorCode e = writer_->Append(before)) return e;
        folders_[key] = {before.sequence, folder};
    }

    const FactsSource how{&volumes_, found, true, opened};
    bool present = true;
    if (const ErrorCode e = ReadItemFacts(fs_, path, rec.facts, how)) {
        // An item that is gone is not touched by the writes either; they
        // report it, and there is nothing to undo.
        if (e != err::kFileNotFound && e != err::kPathNotFound) return e;
        rec.facts.path = path;
        present = false;
    } else if (parts & undo_part::kPhoto) {
        // Unreadable bytes leave the hash out: the photo write fails then too.
        Sha256OfFile(fs_, path, rec.photoHash);
    }
    if (const ErrorCode e = writer_->Append(rec)) return e;
    ++sequence_;
    intentOpen_ = true;
    intentParts_ = parts;
    intentFacts_ = std::move(rec.facts);
    intentFound_ = present;
    return err::kSuccess;
}

void UndoRecorder::Done(const std::wstring& finalPath) {
    if (!writer_ || !intentOpen_) return;
    intentOpen_ = false;
    JournalRecord rec;
    rec.type = RecordType::Done;
    rec.sequence = sequence_;
    if (intentFound_ && finalPath == intentFacts_.path &&
        (intentParts_ & (undo_part::kName | undo_part::kPhoto)) == 0) {
        // Neither renamed nor replaced: the name as stored is still the one
        // INTENT read, and the rest takes no search.
        FindData now;
        if (fs_.getAttributesEx(finalPath, now) != err::kSuccess) return;
        rec.facts.path = finalPath;
        rec.facts.name = intentFacts_.name;
        rec.facts.fileSystem = intentFacts_.fileSystem;
        rec.facts.attributes = now.attributes;
        rec.facts.created = now.created;
        rec.facts.modified = now.modified;
        rec.facts.accessed = now.accessed;
        rec.facts.size = now.size;
    } else {
        // Only a rewritten photo gets a new file ID; any other item keeps
        // the one its INTENT holds, and the look-up is costly.
        const FactsSource how{&volumes_, nullptr, (intentParts_ & undo_part::kPhoto) != 0};
        if (ReadItemFacts(fs_, finalPath, rec.facts, how) != err::kSuccess) return;
    }
    // What the photo write produced: undo refuses a photo edited since.
    if (intentParts_ & undo_part::kPhoto) Sha256OfFile(fs_, finalPath, rec.photoHash);
    // The reader takes an empty path for the INTENT's.
    if (rec.facts.path == intentFacts_.path) rec.facts.path.clear();
    // Without its DONE record the item counts as in doubt, which undo
    // handles too.
    writer_->Append(rec);
}

void UndoRecorder::End() {
    if (!writer_) return;
    for (const auto& [key, folder] : folders_) {
        JournalRecord after;
        after.type = RecordType::FolderAfter;
        after.sequence = folder.first;
        if (ReadItemFacts(fs_, folder.second, after.facts, {&volumes_}) == err::kSuccess)
            writer_->Append(after);
    }
    JournalRecord rec;
    rec.type = RecordType::End;
    writer_->Append(rec);
    writer_->Flush();
    writer_.reset();
}

bool UndoRecorder::Reserve(uint64_t bytes) {
    if (capUsed_ + bytes > cap_) return false;
    capUsed_ += bytes;
    return true;
}

KeepResult UndoRecorder::Lost() {
    JournalRecord rec;
    rec.type = RecordType::PhotoLost;
    rec.sequence = sequence_;
    if (writer_->Append(rec) != err::kSuccess) return KeepResult::Failed;
    ++photosWithoutUndo_;
    return KeepResult::OverCap;
}

KeepResult UndoRecorder::KeepOriginalRange(const std::wstring& path, uint64_t offset,
                                           const void* original, size_t size) {
    (void)path;  // the item of the open Intent
    if (!writer_ || !intentOpen_) return KeepResult::Failed;
    if (!Reserve(size)) return Lost();
    JournalRecord rec;
    rec.type = RecordType::PhotoRange;
    rec.sequence = sequence_;
    rec.offset = offset;
    rec.bytes.assign(static_cast<const char*>(original), size);
    // The bytes must be on disk before the photo changes.
    if (writer_->Append(rec) != err::kSuccess || writer_->Flush() != err::kSuccess)
        return KeepResult::Failed;
    return KeepResult::Kept;
}

KeepResult UndoRecorder::KeepOriginalFile(const std::wstring& path) {
    if (!writer_ || !intentOpen_) return KeepResult::Failed;
    ErrorCode error = err::kSuccess;
    // The photo writer holds the photo open for writing meanwhile.
    auto source = fs_.openFile(path, FileAccess::Read, share::kRead | share::kWrite,
                               Disposition::OpenExisting, error);
    uint64_t size = 0;
    if (!source || source->size(size) != err::kSuccess) return KeepResult::Failed;
    if (!Reserve(size)) return Lost();

    const std::wstring copyName = name_.substr(0, name_.size() - 4) + L'-' +
                                  std::to_wstring(sequence_) + L".kvp";
    const std::wstring copyPath = folder_.PathOf(copyName);
    auto copy = fs_.openFile(copyPath, FileAccess::ReadWrite, share::kNone,
                             Disposition::CreateAlways, error);
    bool ok = copy != nullptr;
    char buffer[65536];
    while (ok) {
        size_t got = 0;
        ok = source->read(buffer, sizeof buffer, got) == err::kSuccess;
        if (!ok || got == 0) break;
        ok = copy->write(buffer, got) == err::kSuccess;
    }
    ok = ok && copy->flush() == err::kSuccess;
    copy.reset();
    JournalRecord rec;
    rec.type = RecordType::PhotoCopy;
    rec.sequence = sequence_;
    rec.copyName = copyName;
    ok = ok && writer_->Append(rec) == err::kSuccess && writer_->Flush() == err::kSuccess;
    if (!ok) {
        capUsed_ -= size;
        fs_.deleteFile(copyPath);
        return KeepResult::Failed;
    }
    return KeepResult::Kept;
}

}  // namespace korv
