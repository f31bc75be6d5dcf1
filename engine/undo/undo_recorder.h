// The undo journal of one run: the RunJournal the engine writes to and the
// PhotoUndoSink the photo writer leaves original bytes in.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/photo_undo_sink.h"
#include "engine/undo/journal_file.h"
#include "engine/undo/run_journal.h"

namespace korv {

inline constexpr uint64_t kDefaultPhotoCopyCap = uint64_t{1} << 30;  // 1 GiB

class UndoRecorder final : public RunJournal, public PhotoUndoSink {
public:
    // `root` is the journal folder; `photoCopyCap` bounds the bytes that the
    // run's photo copies and patched ranges take together.
    UndoRecorder(FileSystem& fs, Clock& clock, std::wstring root, uint32_t processId,
                 uint64_t photoCopyCap = kDefaultPhotoCopyCap);
    ~UndoRecorder() override;

    ErrorCode Begin() override;
    ErrorCode Intent(const std::wstring& path, uint32_t parts, const FindData* found = nullptr,
                     ItemHandle* opened = nullptr) override;
    void Done(const std::wstring& finalPath) override;
    void End() override;
    std::wstring Folder() const override { return folder_.root(); }

    KeepResult KeepOriginalRange(const std::wstring& path, uint64_t offset, const void* original,
                                 size_t size) override;
    KeepResult KeepOriginalFile(const std::wstring& path) override;

    // The journal's file name once Begin succeeded.
    const std::wstring& journalName() const { return name_; }
    uint64_t items() const { return sequence_; }
    // Photos changed without undo because the cap was reached.
    uint64_t photosWithoutUndo() const { return photosWithoutUndo_; }

private:
    bool Reserve(uint64_t bytes);
    KeepResult Lost();

    FileSystem& fs_;
    Clock& clock_;
    JournalFolder folder_;
    uint32_t processId_;
    uint64_t cap_;
    uint64_t capUsed_ = 0;
    std::wstring name_;
    std::unique_ptr<JournalWriter> writer_;
    uint64_t sequence_ = 0;
    bool intentOpen_ = false;
    uint32_t intentParts_ = 0;
    ItemFacts intentFacts_;     // of the open Intent
    bool intentFound_ = false;  // its item was there
    // The folders holding the items, by lower-case path: their number and path.
    std::map<std::wstring, std::pair<uint64_t, std::wstring>> folders_;
    uint64_t photosWithoutUndo_ = 0;
    VolumeNames volumes_;
};

}  // namespace korv
