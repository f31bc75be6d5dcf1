/*
 * Implements the in-memory volume's files. Each VolumeFile handle holds its node through a
 * shared_ptr and registers its access and share mode in the node's opens list for as long as it
 * lives. openFile checks a new open against that list, and replaceFile and deleteFile refuse while
 * the list is non-empty. A handle keeps working on its node even after put, replace or delete has
 * detached the node from the path. Every write passes through the volume's writeBudget and is
 * appended to the node's write record.
 */
#include "photo_volume.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace korv::test {

class VolumeFile final : public File {
public:
    VolumeFile(PhotoVolume& volume, std::shared_ptr<PhotoVolume::Node> node, FileAccess access,
               uint32_t share)
        : volume_(volume), node_(std::move(node)), open_{access, share} {
        // The pointer is to this handle's own member, so it stays valid until the destructor
        // removes it.
        node_->opens.push_back(&open_);
    }
    ~VolumeFile() override {
        auto& o = node_->opens;
        o.erase(std::remove(o.begin(), o.end(), &open_), o.end());
    }
    ErrorCode read(void* buffer, size_t size, size_t& got) override {
        const auto& d = node_->data;
        // Short reads happen at the end and a read past the end returns 0 bytes with success. For
        // example, with 10 bytes, pos 8 and a request of 5, got = 2.
        got = pos_ >= d.size() ? 0 : static_cast<size_t>(std::min<uint64_t>(size, d.size() - pos_));
        if (got) std::memcpy(buffer, d.data() + pos_, got);
        pos_ += got;
        return err::kSuccess;
    }
    ErrorCode write(const void* buffer, size_t size) override {
        if (open_.access != FileAccess::ReadWrite) return err::kAccessDenied;
        // A negative budget means unlimited. A write larger than what is left writes nothing and
        // empties the budget, so every later non-empty write also fails. For example, a budget of
        // 100 followed by writes of 60 and then 50 leaves 40, then fails with 0.
        if (volume_.writeBudget >= 0) {
            if (static_cast<long long>(size) > volume_.writeBudget) {
                volume_.writeBudget = 0;
                return err::kDiskFull;
            }
            volume_.writeBudget -= static_cast<long long>(size);
        }
        auto& d = node_->data;
        // Writing past the end grows the data, and any gap is zero-filled by resize.
        if (pos_ + size > d.size()) d.resize(static_cast<size_t>(pos_ + size));
        if (size) std::memcpy(d.data() + pos_, buffer, size);
        // Recorded only after the budget and access checks pass, including writes of zero bytes.
        node_->writes.push_back({pos_, size});
        pos_ += size;
        return err::kSuccess;
    }
    ErrorCode seek(uint64_t position) override {
        // Any position is accepted, even past the end; the next write fills the gap.
        pos_ = position;
        return err::kSuccess;
    }
    ErrorCode position(uint64_t& out) override {
        out = pos_;
        return err::kSuccess;
    }
    ErrorCode size(uint64_t& out) override {
        out = node_->data.size();
        return err::kSuccess;
    }
    ErrorCode truncate() override {
        if (open_.access != FileAccess::ReadWrite) return err::kAccessDenied;
        // Cuts or extends the data to the current position.
        node_->data.resize(static_cast<size_t>(pos_));
        return err::kSuccess;
    }
    ErrorCode flush() override {
        ++node_->flushes;
        return err::kSuccess;
    }

private:
    PhotoVolume& volume_;
    std::shared_ptr<PhotoVolume::Node> node_;
    PhotoVolume::Node::Open open_;
    uint64_t pos_ = 0;
};

void PhotoVolume::put(const std::wstring& path, std::vector<uint8_t> data, uint32_t attributes) {
    auto n = std::make_shared<Node>();
    n->data = std::move(data);
    n->attributes = attributes;
    // A fresh node replaces the old one, so open handles keep the old data and the new file starts
    // with no opens or write record.
    files_[path] = std::move(n);
}

const std::vector<uint8_t>& PhotoVolume::bytes(const std::wstring& path) const {
    return files_.at(path)->data;
}

ErrorCode PhotoVolume::getAttributes(const std::wstring& path, uint32_t& attributes) {
    auto it = files_.find(path);
    if (it == files_.end()) return err::kFileNotFound;
    attributes = it->second->attributes;
    return err::kSuccess;
}

ErrorCode PhotoVolume::setAttributes(const std::wstring& path, uint32_t attributes) {
    auto it = files_.find(path);
    if (it == files_.end()) return err::kFileNotFound;
    it->second->attributes = attributes;
    return err::kSuccess;
}

std::unique_ptr<File> PhotoVolume::openFile(const std::wstring& path, FileAccess access,
                                            uint32_t shareMode, Disposition disposition,
                                            ErrorCode& error) {
    auto it = files_.find(path);
    // CreateNew fails on an existing path and OpenExisting on a missing one. Any other disposition
    // creates an empty archive-attributed file when it is missing, and CreateAlways also replaces
    // an existing one.
    if (disposition == Disposition::CreateNew && it != files_.end()) {
        error = err::kFileExists;
        return nullptr;
    }
    if (disposition == Disposition::OpenExisting && it == files_.end()) {
        error = err::kFileNotFound;
        return nullptr;
    }
    if (it == files_.end() || disposition == Disposition::CreateAlways) {
        put(path, {}, attr::kArchive);
        it = files_.find(path);
    }
    Node& n = *it->second;
    // The read-only attribute blocks only ReadWrite opens.
    if (access == FileAccess::ReadWrite && (n.attributes & attr::kReadOnly)) {
        error = err::kAccessDenied;
        return nullptr;
    }
    // Every open reads, so both sides must grant read sharing. A writer on either side needs the
    // other side to grant write sharing. For example, an existing handle sharing only kRead makes
    // a new ReadWrite open fail.
    for (const Node::Open* o : n.opens) {
        const bool wantWrite = access == FileAccess::ReadWrite;
        const bool theyWrite = o->access == FileAccess::ReadWrite;
        if ((wantWrite && !(o->share & share::kWrite)) || !(o->share & share::kRead) ||
            (theyWrite && !(shareMode & share::kWrite)) || !(shareMode & share::kRead)) {
            error = err::kSharingViolation;
            return nullptr;
        }
    }
    error = err::kSuccess;
    return std::make_unique<VolumeFile>(*this, it->second, access, shareMode);
}

ErrorCode PhotoVolume::replaceFile(const std::wstring& replaced, const std::wstring& replacement) {
    auto a = files_.find(replaced), b = files_.find(replacement);
    if (a == files_.end() || b == files_.end()) return err::kFileNotFound;
    // Injected failure, checked after existence, so a missing path still reports kFileNotFound.
    if (failReplace) return err::kUnableToRemoveReplaced;
    if (!a->second->opens.empty() || !b->second->opens.empty()) return err::kSharingViolation;
    if (a->second->attributes & attr::kReadOnly) return err::kUnableToRemoveReplaced;
    // The replaced path keeps its node and attributes and takes the replacement's bytes. The write
    // record starts empty and the flush count is kept. The replacement's path is removed.
    a->second->data = std::move(b->second->data);
    a->second->writes.clear();
    files_.erase(b);
    return err::kSuccess;
}

ErrorCode PhotoVolume::deleteFile(const std::wstring& path) {
    auto it = files_.find(path);
    if (it == files_.end()) return err::kFileNotFound;
    // A file with any open handle cannot be deleted.
    if (!it->second->opens.empty()) return err::kSharingViolation;
    files_.erase(it);
    return err::kSuccess;
}

}  // namespace korv::test
