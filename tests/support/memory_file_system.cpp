/*
 * Models the Windows file system in memory for tests. Each volume is a tree of Node objects keyed
 * by case-folded names, and a State holds the volumes, call counts and pending failures; it is
 * shared through shared_ptr by MemoryFileSystem and every handle it returns. Most operations first
 * pass State::injected with the folded path key, which counts the call and may return an injected
 * error. They then parse the path to a volume, walk it with locate or walkFolders, and apply
 * Win32-like rules for attributes, share modes and dispositions. File and item handles register an
 * OpenRecord on their node when built and remove it when destroyed, and these records decide
 * sharing violations and the openHandles count. Set-up calls such as addVolume, addFile and
 * addLink bypass injection and throw std::invalid_argument on paths they cannot place; a path
 * resolves only after addVolume has added its volume.
 */
#include "tests/support/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace korv::test {

// Folds to upper case by code point arithmetic. a–z and 0xE0–0xFE move down by 0x20 (0xF7 stays),
// 0xFF maps to 0x178, Latin Extended-A pairs fold to their partner, and the lower Greek and
// Cyrillic ranges move to their capitals. Anything else, including 0xDF and 0x3C2, is returned as
// is; for example 0xE9 gives 0xC9.
wchar_t foldCase(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 0x20);
    if (c < 0xE0) return c;
    if (c <= 0xFE) return c == 0xF7 ? c : static_cast<wchar_t>(c - 0x20);  // Latin-1
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {  // Latin Extended-A: mostly upper/lower pairs
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In 0x139–0x148 and 0x179–0x17E the capital sits on the odd code point, so an even one
        // steps down: 0x13A gives 0x139. Elsewhere in the block it is the odd one that steps down,
        // so 0x101 gives 0x100.
        if (oddLower) return (c & 1) == 0 ? static_cast<wchar_t>(c - 1) : c;
        return (c & 1) == 1 ? static_cast<wchar_t>(c - 1) : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<wchar_t>(c - 0x20);  // Greek
    if (c >= 0x430 && c <= 0x44F) return static_cast<wchar_t>(c - 0x20);                // Cyrillic
    // 0x450–0x45F fold to 0x400–0x40F, a distance of 0x50 instead of 0x20.
    if (c >= 0x450 && c <= 0x45F) return static_cast<wchar_t>(c - 0x50);
    return c;
}

namespace {

// Every map key and every comparison goes through this, which makes names case-insensitive while
// Node keeps the stored spelling.
std::wstring folded(std::wstring_view s) {
    std::wstring out(s);
    for (auto& c : out) c = foldCase(c);
    return out;
}

// FindFirstFileW rewrites the pattern into the DOS wildcards of
// FsRtlIsNameInExpression: '?' -> DOS_QM, '*' before '.' -> DOS_STAR, '.'
// before '?', '*' or the end -> DOS_DOT. "*.*" is plain '*'.
enum class Tok { Literal, Star, DosStar, DosQm, DosDot };
// ch is used only by Literal tokens and is stored already folded.
struct Token {
    Tok kind;
    wchar_t ch;
};

// Example: "*.txt" gives DosStar, then literals '.', 'T', 'X', 'T'. "a?" gives Literal 'A' and
// DosQm, and "a." gives Literal 'A' and DosDot. Only the exact pattern "*.*" collapses to one
// Star.
std::vector<Token> tokenize(std::wstring_view p) {
    std::vector<Token> out;
    if (p == L"*.*") return {{Tok::Star, 0}};
    for (size_t i = 0; i < p.size(); ++i) {
        const wchar_t c = p[i];
        const wchar_t next = i + 1 < p.size() ? p[i + 1] : 0;
        if (c == L'*')
            out.push_back({next == L'.' ? Tok::DosStar : Tok::Star, 0});
        else if (c == L'?')
            out.push_back({Tok::DosQm, 0});
        else if (c == L'.' && (next == 0 || next == L'?' || next == L'*'))
            out.push_back({Tok::DosDot, 0});
        else
            out.push_back({Tok::Literal, foldCase(c)});
    }
    return out;
}

// Matches tokens from pi against the folded name from ni, backtracking where a token can consume
// different lengths. Both sides are folded, so case is ignored, and true comes back only for a
// match that reaches the end of the name.
bool matchFrom(const std::vector<Token>& p, size_t pi, const std::wstring& n, size_t ni) {
    if (pi == p.size()) return ni == n.size();
    const Token& t = p[pi];
    switch (t.kind) {
        // Star tries every split, from consuming nothing to consuming the rest.
        case Tok::Star:
            for (size_t k = ni; k <= n.size(); ++k)
                if (matchFrom(p, pi + 1, n, k)) return true;
            return false;
        case Tok::DosStar: {
            // Zero or more characters, up to the last '.' of the name.
            const size_t lastDot = n.rfind(L'.');
            // When the last dot is at or after ni, DosStar may consume only up to that dot. On
            // "A.B.TXT" with "*.txt" it tries ends 0 to 3 and succeeds at 3, where '.' and "TXT"
            // follow. With no dot left it may consume everything.
            const size_t limit = lastDot != std::wstring::npos && lastDot >= ni ? lastDot
                                                                                : n.size();
            for (size_t k = ni; k <= limit; ++k)
                if (matchFrom(p, pi + 1, n, k)) return true;
            return false;
        }
        case Tok::DosQm:
            if (ni < n.size() && n[ni] != L'.') return matchFrom(p, pi + 1, n, ni + 1);
            // At a '.' or the end, a run of '?' matches nothing.
            while (pi < p.size() && p[pi].kind == Tok::DosQm) ++pi;
            return matchFrom(p, pi, n, ni);
        case Tok::DosDot:
            if (ni < n.size() && n[ni] == L'.') return matchFrom(p, pi + 1, n, ni + 1);
            // DosDot matches a dot or, at the very end of the name, nothing, so "a." matches "A".
            return ni == n.size() && matchFrom(p, pi + 1, n, ni);
        case Tok::Literal: return ni < n.size() && n[ni] == t.ch && matchFrom(p, pi + 1, n, ni + 1);
    }
    return false;
}

// Any name starting with FAT in any case, such as FAT32, counts, and so does exFAT.
bool isFat(const std::wstring& fsName) {
    const std::wstring f = folded(fsName);
    return f.rfind(L"FAT", 0) == 0 || f == L"EXFAT";
}

bool validName(const std::wstring& name) {
    if (name.empty()) return false;
    for (wchar_t c : name)
        if (c < 0x20 || std::wcschr(L"<>:\"/\\|?*", c) != nullptr) return false;
    return true;
}

// Access bits of an open, in the same positions as the share bits.
constexpr uint32_t kAccRead = share::kRead, kAccWrite = share::kWrite, kAccDelete = share::kDelete;
// Passing kShareAll as the share mode leaves only one test in conflicts: every existing open must
// itself share what the new operation asks for.
constexpr uint32_t kShareAll = share::kRead | share::kWrite | share::kDelete;

// The bits SetAttributes may change. The directory, compressed and reparse-point bits are outside
// it and are kept.
constexpr uint32_t kSettable = attr::kReadOnly | attr::kHidden | attr::kSystem | attr::kArchive |
                               0x100 /*temporary*/ | 0x1000 /*offline*/ | attr::kNotContentIndexed;

// Keeps each entry's bits consistent. FAT volumes drop compressed and not-content-indexed, folders
// always carry directory and never normal, files never carry directory, and normal stands only
// alone. Examples: a file given 0 becomes kNormal, a file given kNormal|kHidden becomes kHidden,
// and a folder given kReadOnly becomes kReadOnly|kDirectory.
uint32_t normalized(uint32_t a, bool folder, bool fat) {
    if (fat) a &= ~(attr::kCompressed | attr::kNotContentIndexed);
    if (folder) return (a | attr::kDirectory) & ~attr::kNormal;
    a &= ~attr::kDirectory;
    if (a == 0) return attr::kNormal;
    return a == attr::kNormal ? a : a & ~attr::kNormal;
}

}  // namespace

// Example: "*.TXT" matches "a.txt", since the name is folded here and the pattern's literals in
// tokenize.
bool matchesFindPattern(std::wstring_view pattern, std::wstring_view name) {
    return matchFrom(tokenize(pattern), 0, folded(name), 0);
}

// Named (not anonymous) because MemoryFileSystem::State holds them.
namespace memory_volume {

// id comes from State::nextId and identifies the open for removal. external marks an open made by
// holdOpen on behalf of another process; openHandles ignores such opens and release removes them.
struct OpenRecord {
    uint64_t id;
    uint32_t access;
    uint32_t share;
    bool external;
};

// One counter for the whole process, shared by every MemoryFileSystem, so file indices differ
// across instances too. The first index handed out is 0x10001.
uint64_t NextFileIndex() {
    static uint64_t next = 0x10000;
    return ++next;
}

// Every Node, volume tops included, takes a fresh fileIndex when constructed. children maps folded
// names to nodes, while data.name keeps the spelling as created. opens lists only the opens on
// this node. A link's own children are never reached, because walking replaces the link by its
// target.
struct Node {
    Entry data;
    uint64_t fileIndex = NextFileIndex();
    std::map<std::wstring, std::shared_ptr<Node>> children;  // by folded name
    std::vector<OpenRecord> opens;
    std::wstring linkTarget;  // a folder link: the whole path it points to
};
using NodePtr = std::shared_ptr<Node>;

// A volume's position in State::volumes, plus one, serves as its serial number in openItem and
// fileIdentity.
struct Volume {
    std::wstring root;  // as given, no trailing '\'
    std::wstring key;   // folded root
    std::wstring fsName;
    bool fat = false;
    NodePtr top;
};

// remaining counts the matching calls still to fail. When it reaches zero, or if it starts at zero
// or below, the entry is removed after that call; so times 2 fails two calls and the third passes.
struct Injection {
    Operation op;
    std::wstring key;  // folded canonical path; empty = any
    ErrorCode error;
    int remaining;
};

}  // namespace memory_volume
using namespace memory_volume;

// Shared between the file system and its handles, so handles that outlive the MemoryFileSystem
// still find their counters and nodes.
struct MemoryFileSystem::State {
    std::vector<Volume> volumes;
    std::vector<Injection> injections;
    Clock* clock = nullptr;
    uint64_t nextId = 1;
    std::map<Operation, size_t> calls;
    size_t callsToFailure = 0;  // counts down; the call that reaches 0 fails
    ErrorCode failureError = err::kSuccess;

    // Without a clock every new stamp is zero.
    FileTime now() const { return clock != nullptr ? clock->utcNow() : FileTime{}; }

    // Every call passes here first, so this is also where it is counted.
    ErrorCode injected(Operation op, const std::wstring& key) {
        ++calls[op];
        // The failCallNumber countdown is checked first and counts calls of every operation. The
        // call that takes it to zero fails and consumes no injection; the countdown then stays at
        // zero, disarmed.
        if (callsToFailure != 0 && --callsToFailure == 0) return failureError;
        // Injections are tried in the order they were added, and the first match wins; an empty
        // key matches any path. The loop returns right after erasing, so the invalidated iterator
        // is never used.
        for (auto it = injections.begin(); it != injections.end(); ++it) {
            if (it->op != op || (!it->key.empty() && it->key != key)) continue;
            const ErrorCode e = it->error;
            if (--it->remaining <= 0) injections.erase(it);
            return e;
        }
        return err::kSuccess;
    }
};

namespace {

using State = MemoryFileSystem::State;

// volume is the one with the longest matching root, and parts keep the caller's spelling after dot
// handling. key() folds them onto the volume key: root "C:" with parts "Dir" and "a.txt" gives
// "C:\DIR\A.TXT".
struct Parsed {
    Volume* volume = nullptr;
    std::vector<std::wstring> parts;
    bool trailingSeparator = false;
    std::wstring key() const {
        std::wstring k = volume->key;
        for (const auto& p : parts) k += L'\\' + folded(p);
        return k;
    }
};

std::wstring normalizedText(const std::wstring& path) {
    std::wstring s = path;
    std::replace(s.begin(), s.end(), L'/', L'\\');
    if (s.rfind(L"\\\\?\\UNC\\", 0) == 0)
        s = L"\\\\" + s.substr(8);
    else if (s.rfind(L"\\\\?\\", 0) == 0)
        s = s.substr(4);
    return s;
}

// The chosen volume is the one whose folded root is the longest prefix ending at a backslash or at
// the end of the path. So with roots "C:" and "C:\Mnt", the path "C:\Mnt\x" goes to the second,
// and "C:x" matches neither. Empty and "." components are skipped, and ".." drops the previous
// component but never climbs above the volume root.
ErrorCode parse(State& st, const std::wstring& path, Parsed& out) {
    const std::wstring s = normalizedText(path);
    const std::wstring f = folded(s);
    size_t best = 0;
    for (auto& v : st.volumes) {
        if (f.rfind(v.key, 0) == 0 && (f.size() == v.key.size() || f[v.key.size()] == L'\\') &&
            v.key.size() > best) {
            out.volume = &v;
            best = v.key.size();
        }
    }
    if (out.volume == nullptr) return err::kPathNotFound;
    size_t i = best;
    while (i < s.size()) {
        while (i < s.size() && s[i] == L'\\') ++i;
        const size_t end = std::min(s.find(L'\\', i), s.size());
        std::wstring part = s.substr(i, end - i);
        i = end;
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            if (!out.parts.empty()) out.parts.pop_back();
            continue;
        }
        out.parts.push_back(std::move(part));
    }
    // A separator after the last component is remembered so that locate can refuse it on a file. s
    // is never empty when parts is non-empty.
    out.trailingSeparator = !out.parts.empty() && s.back() == L'\\';
    return err::kSuccess;
}

struct Found {
    NodePtr parent;  // null for a volume root
    NodePtr node;    // null when the last component does not exist
    std::wstring leaf;
};

// ERROR_CANT_RESOLVE_FILENAME: too many links in a row.
constexpr ErrorCode kCantResolveFilename = 1921;
// hops rises by one for each link followed in a chain, so 31 links in a row resolve and the 32nd
// fails with kCantResolveFilename. A link that points at itself stops there too.
constexpr int kMaxLinkHops = 31;

ErrorCode walkFolders(State& st, const Parsed& p, size_t count, NodePtr& cur, std::wstring* text,
                      int hops);

// Replaces a link node by the folder it points to; `text`, when given,
// becomes that folder's path as stored.
ErrorCode followLink(State& st, NodePtr& node, std::wstring* text, int hops) {
    // The stored target is parsed afresh on every walk, so it may name a folder added after the
    // link. A target on no volume gives kPathNotFound. walkFolders needs every component to be a
    // folder, so a file target also gives kPathNotFound. walkFolders writes the target folder back
    // through node.
    if (hops >= kMaxLinkHops) return kCantResolveFilename;
    Parsed target;
    if (parse(st, node->linkTarget, target) != err::kSuccess) return err::kPathNotFound;
    return walkFolders(st, target, target.parts.size(), node, text, hops + 1);
}

// Walks the first `count` components, which must all be folders, following
// the links among them. kPathNotFound when one is missing or is a file.
ErrorCode walkFolders(State& st, const Parsed& p, size_t count, NodePtr& cur, std::wstring* text,
                      int hops) {
    // cur and text restart at the volume root, which is how following a link replaces the walked
    // text with the target's path. The names appended are the stored spellings, not the caller's.
    cur = p.volume->top;
    if (text != nullptr) *text = p.volume->root;
    for (size_t i = 0; i < count; ++i) {
        auto it = cur->children.find(folded(p.parts[i]));
        if (it == cur->children.end() || !it->second->data.isFolder()) return err::kPathNotFound;
        cur = it->second;
        if (text != nullptr) *text += L'\\' + cur->data.name;
        if (!cur->linkTarget.empty()) {
            if (const ErrorCode e = followLink(st, cur, text, hops)) return e;
        }
    }
    return err::kSuccess;
}

// Walks to the last component, following the links above it (not the last
// one itself). kPathNotFound when a folder above it is missing (or is a file).
ErrorCode locate(State& st, const Parsed& p, Found& f) {
    // The volume root has no parent and is returned as the node. Otherwise the last component is
    // looked up but not followed if it is a link. When it is missing, parent and leaf are still
    // filled in, which the create operations rely on.
    NodePtr cur = p.volume->top;
    if (p.parts.empty()) {
        f.node = cur;
        return err::kSuccess;
    }
    if (const ErrorCode e = walkFolders(st, p, p.parts.size() - 1, cur, nullptr, 0)) return e;
    f.parent = cur;
    f.leaf = p.parts.back();
    auto it = cur->children.find(folded(f.leaf));
    if (it != cur->children.end()) {
        // A trailing separator after a file name is kInvalidName.
        if (p.trailingSeparator && !it->second->data.isFolder()) return err::kInvalidName;
        f.node = it->second;
    }
    return err::kSuccess;
}

// Parses and walks in one step; the key names the path for injected failures.
ErrorCode resolve(State& st, const std::wstring& path, Parsed& p, Found& f) {
    const ErrorCode e = parse(st, path, p);
    if (e != err::kSuccess) return e;
    return locate(st, p, f);
}

// A path on no volume still gets a key, its folded normalized text, so failures can be injected
// for it; they are checked before the volume lookup fails.
std::wstring keyOf(State& st, const std::wstring& path) {
    Parsed p;
    return parse(st, path, p) == err::kSuccess ? p.key() : folded(normalizedText(path));
}

// Whether an open for `access` with `shareMode` is refused by the opens that
// already exist (each side must share what the other one uses).
bool conflicts(const Node& n, uint32_t access, uint32_t shareMode) {
    // Example: an existing open has read access and shares read only. A new open asking for read
    // and write collides, because write is outside that open's share.
    for (const auto& o : n.opens) {
        if ((access & ~o.share) != 0) return true;
        if ((o.access & ~shareMode) != 0) return true;
    }
    return false;
}

// Looks at descendants only, not the node itself, and counts external holds as well.
bool hasOpenBelow(const Node& n) {
    for (const auto& [k, child] : n.children)
        if (!child->opens.empty() || hasOpenBelow(*child)) return true;
    return false;
}

uint64_t registerOpen(State& st, Node& n, uint32_t access, uint32_t shareMode, bool external) {
    const uint64_t id = st.nextId++;
    n.opens.push_back({id, access, shareMode, external});
    return id;
}

void unregisterOpen(Node& n, uint64_t id) {
    std::erase_if(n.opens, [id](const OpenRecord& o) { return o.id == id; });
}

// A folder whose entries change (one created, removed or renamed) takes the
// time of the change as its modified time, as NTFS does.
void entriesChanged(State& st, const NodePtr& folder) {
    // Without a clock the folder's time stays as it was.
    if (folder && st.clock != nullptr) folder->data.modified = st.now();
}

// Folders report size zero whatever they contain.
FindData findDataOf(const Entry& e, const std::wstring& name) {
    FindData d;
    d.attributes = e.attributes;
    d.created = e.created;
    d.accessed = e.accessed;
    d.modified = e.modified;
    d.size = e.isFolder() ? 0 : e.content.size();
    d.name = name;
    return d;
}

// The results are collected when the search starts, so later changes to the folder do not show.
// FindNext calls and the destructor's Close are counted but never fail.
class MemorySearch final : public DirSearch {
public:
    MemorySearch(std::shared_ptr<State> st, std::vector<FindData> rest)
        : st_(std::move(st)), rest_(std::move(rest)) {}
    ~MemorySearch() override { ++st_->calls[Operation::Close]; }
    bool next(FindData& out) override {
        ++st_->calls[Operation::FindNext];
        if (at_ >= rest_.size()) return false;
        out = rest_[at_++];
        return true;
    }

private:
    std::shared_ptr<State> st_;
    std::vector<FindData> rest_;
    size_t at_ = 0;
};

// An item handle registers read and write access whatever it is used for. While it lives, other
// opens must share both, and deleting or moving the entry needs it to share delete.
class MemoryItem final : public ItemHandle {
public:
    MemoryItem(std::shared_ptr<State> st, NodePtr node, std::wstring key, bool fat,
               uint32_t shareMode, uint32_t volumeSerial)
        : st_(std::move(st)),
          node_(std::move(node)),
          key_(std::move(key)),
          fat_(fat),
          volumeSerial_(volumeSerial) {
        id_ = registerOpen(*st_, *node_, kAccRead | kAccWrite, shareMode, false);
    }
    ~MemoryItem() override {
        ++st_->calls[Operation::Close];
        unregisterOpen(*node_, id_);
    }

    // SetFileTime: a null pointer or a zero stamp leaves that stamp.
    ErrorCode setTimes(const FileTime* created, const FileTime* accessed,
                       const FileTime* modified) override {
        if (const ErrorCode e = st_->injected(Operation::SetTimes, key_)) return e;
        auto set = [](FileTime& to, const FileTime* from) {
            if (from != nullptr && from->ticks != 0) to = *from;
        };
        set(node_->data.created, created);
        set(node_->data.accessed, accessed);
        set(node_->data.modified, modified);
        return err::kSuccess;
    }

    ErrorCode setCompression(bool compress) override {
        if (const ErrorCode e = st_->injected(Operation::SetCompression, key_)) return e;
        // On a FAT volume compression is refused with kInvalidFunction, after any injected failure
        // has had its turn.
        if (fat_) return err::kInvalidFunction;
        if (compress)
            node_->data.attributes |= attr::kCompressed;
        else
            node_->data.attributes &= ~attr::kCompressed;
        // Normalized again, so a file whose only bit was kNormal ends up with kCompressed alone.
        node_->data.attributes = normalized(node_->data.attributes, node_->data.isFolder(), false);
        return err::kSuccess;
    }

    // The same answer as MemoryFileSystem::fileIdentity for the item.
    ErrorCode identity(uint32_t& volumeSerial, uint64_t& fileId) override {
        if (const ErrorCode e = st_->injected(Operation::HandleIdentity, key_)) return e;
        volumeSerial = volumeSerial_;
        fileId = node_->fileIndex;
        return err::kSuccess;
    }

private:
    std::shared_ptr<State> st_;
    NodePtr node_;
    std::wstring key_;
    bool fat_;
    uint32_t volumeSerial_;
    uint64_t id_ = 0;
};

// The access given at open decides whether write, truncate and flush are allowed. The position may
// lie past the end: there reads return zero bytes with success, and writes fill the gap with zero
// bytes.
class MemoryFile final : public File {
public:
    MemoryFile(std::shared_ptr<State> st, NodePtr node, std::wstring key, uint32_t access,
               uint32_t shareMode)
        : st_(std::move(st)), node_(std::move(node)), key_(std::move(key)), access_(access) {
        id_ = registerOpen(*st_, *node_, access, shareMode, false);
    }
    ~MemoryFile() override {
        ++st_->calls[Operation::Close];
        unregisterOpen(*node_, id_);
    }

    ErrorCode read(void* buffer, size_t size, size_t& got) override {
        got = 0;
        if (const ErrorCode e = st_->injected(Operation::Read, key_)) return e;
        const std::string& c = node_->data.content;
        // Example: with 10 bytes of content at position 8, a request for 5 gives 2 bytes and moves
        // the position to 10.
        if (pos_ < c.size()) {
            got = static_cast<size_t>(std::min<uint64_t>(size, c.size() - pos_));
            std::memcpy(buffer, c.data() + pos_, got);
            pos_ += got;
        }
        return err::kSuccess;
    }

    ErrorCode write(const void* buffer, size_t size) override {
        if (const ErrorCode e = st_->injected(Operation::Write, key_)) return e;
        if ((access_ & kAccWrite) == 0) return err::kAccessDenied;
        // Example: at position 2^30 − 1, a 2-byte write fails with kDiskFull and writes nothing.
        if (pos_ + size > kMaxSize) return err::kDiskFull;
        std::string& c = node_->data.content;
        if (c.size() < pos_ + size) c.resize(static_cast<size_t>(pos_ + size));
        // With size zero the copy is skipped, though the resize above may still lengthen the
        // content to the position.
        if (size > 0) std::memcpy(c.data() + pos_, buffer, size);
        pos_ += size;
        touch();
        return err::kSuccess;
    }

    ErrorCode seek(uint64_t position) override {
        if (const ErrorCode e = st_->injected(Operation::Seek, key_)) return e;
        // Any position is accepted; only an injected failure makes seek fail.
        pos_ = position;
        return err::kSuccess;
    }
    ErrorCode position(uint64_t& out) override {
        // Counted directly, so position never takes an injected failure and does not advance the
        // failCallNumber countdown.
        ++st_->calls[Operation::Position];
        out = pos_;
        return err::kSuccess;
    }
    ErrorCode size(uint64_t& out) override {
        if (const ErrorCode e = st_->injected(Operation::Size, key_)) return e;
        out = node_->data.content.size();
        return err::kSuccess;
    }
    ErrorCode truncate() override {
        if (const ErrorCode e = st_->injected(Operation::Truncate, key_)) return e;
        if ((access_ & kAccWrite) == 0) return err::kAccessDenied;
        // Sets the length to the position, so a position past the end lengthens the file with zero
        // bytes.
        if (pos_ > kMaxSize) return err::kDiskFull;
        node_->data.content.resize(static_cast<size_t>(pos_));
        touch();
        return err::kSuccess;
    }
    ErrorCode flush() override {
        if (const ErrorCode e = st_->injected(Operation::Flush, key_)) return e;
        // Flushing a handle opened for reading only answers kAccessDenied.
        return (access_ & kAccWrite) == 0 ? err::kAccessDenied : err::kSuccess;
    }

private:
    // The model's disk: larger files fail as a full disk would.
    static constexpr uint64_t kMaxSize = 1ull << 30;

    // Writing sets the archive bit, normalized so that kNormal gives way to it. The times change
    // only when a clock is set.
    void touch() {
        node_->data.attributes = normalized(node_->data.attributes | attr::kArchive, false, false);
        if (st_->clock != nullptr) node_->data.modified = node_->data.accessed = st_->now();
    }

    std::shared_ptr<State> st_;
    NodePtr node_;
    std::wstring key_;
    uint32_t access_;
    uint64_t id_ = 0;
    uint64_t pos_ = 0;
};

// Set-up helper: the node of a folder path, creating missing folders.
NodePtr makeFolders(State& st, Parsed& p, size_t count, const EntryTimes& times) {
    NodePtr cur = p.volume->top;
    for (size_t i = 0; i < count; ++i) {
        // operator[] inserts an empty slot for a missing name, which is filled at once. A new
        // folder takes times.modified for all three stamps when it is non-zero, and the clock's
        // time otherwise. A file standing in the way throws.
        auto& slot = cur->children[folded(p.parts[i])];
        if (!slot) {
            slot = std::make_shared<Node>();
            slot->data.name = p.parts[i];
            slot->data.attributes = attr::kDirectory;
            slot->data.created = slot->data.accessed = slot->data.modified = times.modified.ticks !=
                                                                                     0
                                                                                 ? times.modified
                                                                                 : st.now();
        } else if (!slot->data.isFolder()) {
            throw std::invalid_argument("MemoryFileSystem: a file stands where a folder should be");
        }
        cur = slot;
    }
    return cur;
}

// Set-up paths must lie on an added volume; otherwise this throws instead of returning an error.
Parsed parseForSetUp(State& st, const std::wstring& path) {
    Parsed p;
    if (parse(st, path, p) != err::kSuccess)
        throw std::invalid_argument("MemoryFileSystem: no volume for the path");
    return p;
}

}  // namespace

// clock may be null; new stamps are then zero and writes leave times unchanged.
MemoryFileSystem::MemoryFileSystem(Clock* clock) : state_(std::make_shared<State>()) {
    state_->clock = clock;
}

MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::setClock(Clock* clock) { state_->clock = clock; }

// Trailing backslashes are trimmed, so "C:\" and "C:" both give the root "C:". The top node takes
// that root as its name and is a folder with no other bits.
void MemoryFileSystem::addVolume(const std::wstring& root, const std::wstring& fileSystemName) {
    Volume v;
    v.root = root;
    while (!v.root.empty() && v.root.back() == L'\\') v.root.pop_back();
    v.key = folded(v.root);
    v.fsName = fileSystemName;
    v.fat = isFat(fileSystemName);
    v.top = std::make_shared<Node>();
    v.top->data.name = v.root;
    v.top->data.attributes = attr::kDirectory;
    state_->volumes.push_back(std::move(v));
}

// Missing parent folders are made, and an existing entry with the same folded name is replaced.
// When any of the three times is non-zero, all three are taken as given, zeros included; otherwise
// all three are the clock's time. Attributes are normalized for the volume's file system.
void MemoryFileSystem::addFile(const std::wstring& path, std::string_view content,
                               uint32_t attributes, const EntryTimes& times) {
    Parsed p = parseForSetUp(*state_, path);
    if (p.parts.empty()) throw std::invalid_argument("MemoryFileSystem: a file needs a name");
    NodePtr parent = makeFolders(*state_, p, p.parts.size() - 1, {});
    auto node = std::make_shared<Node>();
    node->data.name = p.parts.back();
    node->data.attributes = normalized(attributes, false, p.volume->fat);
    node->data.content.assign(content.data(), content.size());
    const bool given = times.created.ticks || times.accessed.ticks || times.modified.ticks;
    const FileTime now = state_->now();
    node->data.created = given ? times.created : now;
    node->data.accessed = given ? times.accessed : now;
    node->data.modified = given ? times.modified : now;
    parent->children[folded(p.parts.back())] = node;
}

// makeFolders creates the whole chain first; for the volume root nothing more changes. An existing
// folder keeps its node and children but takes the new attributes. Its times change only when one
// of them is non-zero.
void MemoryFileSystem::addFolder(const std::wstring& path, uint32_t attributes,
                                 const EntryTimes& times) {
    Parsed p = parseForSetUp(*state_, path);
    NodePtr node = makeFolders(*state_, p, p.parts.size(), {});
    if (p.parts.empty()) return;
    node->data.attributes = normalized(attributes, true, p.volume->fat);
    if (times.created.ticks || times.accessed.ticks || times.modified.ticks) {
        node->data.created = times.created;
        node->data.accessed = times.accessed;
        node->data.modified = times.modified;
    }
}

// The directory and reparse-point bits are forced on. The target is stored as text and resolved on
// each walk, so it need not exist yet.
void MemoryFileSystem::addLink(const std::wstring& path, const std::wstring& target,
                               uint32_t attributes) {
    Parsed p = parseForSetUp(*state_, path);
    if (p.parts.empty()) throw std::invalid_argument("MemoryFileSystem: a link needs a name");
    NodePtr parent = makeFolders(*state_, p, p.parts.size() - 1, {});
    auto node = std::make_shared<Node>();
    node->data.name = p.parts.back();
    node->data.attributes = normalized(attributes | attr::kDirectory | attr::kReparsePoint, true,
                                       p.volume->fat);
    node->data.created = node->data.accessed = node->data.modified = state_->now();
    node->linkTarget = target;
    parent->children[folded(p.parts.back())] = node;
}

// A query for tests: no injection and no call count. A link in the last place is reported itself
// rather than followed.
std::optional<Entry> MemoryFileSystem::entry(const std::wstring& path) const {
    Parsed p;
    Found f;
    if (resolve(*state_, path, p, f) != err::kSuccess || !f.node) return std::nullopt;
    return f.node->data;
}

// Stands for another process holding the entry. The record is external, so openHandles ignores it,
// and it stays until release drops it.
void MemoryFileSystem::holdOpen(const std::wstring& path, uint32_t shareMode,
                                FileAccess holderAccess) {
    Parsed p;
    Found f;
    if (resolve(*state_, path, p, f) != err::kSuccess || !f.node)
        throw std::invalid_argument("MemoryFileSystem::holdOpen: no such entry");
    const uint32_t access = holderAccess == FileAccess::Read ? kAccRead : kAccRead | kAccWrite;
    registerOpen(*state_, *f.node, access, shareMode, true);
}

// Drops every external hold on the entry at once and leaves handles from this object in place. A
// path that does not resolve is ignored.
void MemoryFileSystem::release(const std::wstring& path) {
    Parsed p;
    Found f;
    if (resolve(*state_, path, p, f) != err::kSuccess || !f.node) return;
    std::erase_if(f.node->opens, [](const OpenRecord& o) { return o.external; });
}

namespace {
// Counts the non-external opens on the node and everything below it.
size_t countOpens(const Node& n) {
    size_t count = std::count_if(n.opens.begin(), n.opens.end(),
                                 [](const OpenRecord& o) { return !o.external; });
    for (const auto& [k, child] : n.children) count += countOpens(*child);
    return count;
}
}  // namespace

// Reaches zero only when every file and item handle from this object has been destroyed.
size_t MemoryFileSystem::openHandles() const {
    size_t count = 0;
    for (const auto& v : state_->volumes) count += countOpens(*v.top);
    return count;
}

size_t MemoryFileSystem::calls(Operation op) const {
    const auto it = state_->calls.find(op);
    return it == state_->calls.end() ? 0 : it->second;
}

size_t MemoryFileSystem::totalCalls() const {
    size_t total = 0;
    for (const auto& [op, count] : state_->calls) total += count;
    return total;
}

// Clears only the counts; injections and the failCallNumber countdown stay.
void MemoryFileSystem::resetCalls() { state_->calls.clear(); }

// The path is turned into its key now, and later calls match when their own path yields the same
// folded key. Keys are built before links are followed, so a path through a link matches only in
// the form used here. An empty path matches every path.
void MemoryFileSystem::failNext(Operation op, const std::wstring& path, ErrorCode error,
                                int times) {
    state_->injections.push_back({op, path.empty() ? L"" : keyOf(*state_, path), error, times});
}

// The pattern splits at its last backslash: no backslash gives kPathNotFound, and nothing after it
// gives kFileNotFound. The folder part must resolve to a folder, and a link there is followed. "."
// and ".." are tried first (not at a volume root), then each child in folded-name order. The first
// match is returned through first and the rest stay in the search; no match at all gives
// kFileNotFound.
std::unique_ptr<DirSearch> MemoryFileSystem::findFirst(const std::wstring& pattern, FindData& first,
                                                       ErrorCode& error) {
    State& st = *state_;
    const std::wstring s = normalizedText(pattern);
    // Keyed by the whole pattern, spec included, and checked before the pattern is examined.
    error = st.injected(Operation::FindFirst, keyOf(st, pattern));
    if (error) return nullptr;
    const size_t slash = s.rfind(L'\\');
    if (slash == std::wstring::npos) {
        error = err::kPathNotFound;
        return nullptr;
    }
    const std::wstring spec = s.substr(slash + 1);
    if (spec.empty()) {
        error = err::kFileNotFound;
        return nullptr;
    }
    Parsed p;
    Found f;
    error = resolve(st, s.substr(0, slash), p, f);
    if (error == err::kSuccess && (!f.node || !f.node->data.isFolder())) error = err::kPathNotFound;
    if (error == err::kSuccess && !f.node->linkTarget.empty())
        error = followLink(st, f.node, nullptr, 0);
    if (error) return nullptr;

    std::vector<FindData> found;
    if (!p.parts.empty()) {  // a drive root lists no dot entries
        // ".." reports the parent's data, or the folder's own when the parent is the volume root.
        const Entry& up = f.parent && f.parent != p.volume->top ? f.parent->data : f.node->data;
        if (matchesFindPattern(spec, L".")) found.push_back(findDataOf(f.node->data, L"."));
        if (matchesFindPattern(spec, L"..")) found.push_back(findDataOf(up, L".."));
    }
    for (const auto& [k, child] : f.node->children)
        if (matchesFindPattern(spec, child->data.name))
            found.push_back(findDataOf(child->data, child->data.name));
    if (found.empty()) {
        error = err::kFileNotFound;
        return nullptr;
    }
    first = found.front();
    found.erase(found.begin());
    return std::make_unique<MemorySearch>(state_, std::move(found));
}

// Only a volume root with a trailing backslash is accepted. "C:\" names the volume, "C:" is
// kInvalidName, and a folder below a root gives kPathNotFound.
ErrorCode MemoryFileSystem::volumeFileSystemName(const std::wstring& root, std::wstring& name) {
    State& st = *state_;
    std::wstring s = normalizedText(root);
    if (const ErrorCode e = st.injected(Operation::VolumeName, keyOf(st, s))) return e;
    if (s.empty() || s.back() != L'\\') return err::kInvalidName;
    while (!s.empty() && s.back() == L'\\') s.pop_back();
    const std::wstring key = folded(s);
    for (const auto& v : st.volumes) {
        if (v.key == key) {
            name = v.fsName;
            return err::kSuccess;
        }
    }
    return err::kPathNotFound;
}

ErrorCode MemoryFileSystem::getAttributes(const std::wstring& path, uint32_t& attributes) {
    State& st = *state_;
    // Set before anything can fail, so every failure leaves attributes at kInvalid.
    attributes = attr::kInvalid;
    if (const ErrorCode e = st.injected(Operation::GetAttributes, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    // A link in the last place is not followed; its own attributes are returned.
    if (!f.node) return err::kFileNotFound;
    attributes = f.node->data.attributes;
    return err::kSuccess;
}

ErrorCode MemoryFileSystem::getAttributesEx(const std::wstring& path, FindData& out) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::GetAttributesEx, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (!f.node) return err::kFileNotFound;
    const Entry& d = f.node->data;
    // Reset so that name and any other field not set below keep their defaults.
    out = FindData{};
    out.attributes = d.attributes;
    out.created = d.created;
    out.accessed = d.accessed;
    out.modified = d.modified;
    out.size = d.isFolder() ? 0 : d.content.size();
    return err::kSuccess;
}

ErrorCode MemoryFileSystem::setAttributes(const std::wstring& path, uint32_t attributes) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::SetAttributes, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (!f.node) return err::kFileNotFound;
    Entry& d = f.node->data;
    // SetFileAttributesW changes only the settable bits: the directory and
    // compressed bits stay as they are.
    const uint32_t kept = d.attributes & ~(kSettable | attr::kNormal);
    // Example: a file with kCompressed|kArchive set to kHidden becomes kCompressed|kHidden.
    // Setting 0 on a file with nothing kept gives kNormal.
    d.attributes = normalized(kept | (attributes & kSettable), d.isFolder(), p.volume->fat);
    return err::kSuccess;
}

// The path's key travels with the handle, so failures injected for SetTimes, SetCompression or
// HandleIdentity on this path reach it.
std::unique_ptr<ItemHandle> MemoryFileSystem::openItem(const std::wstring& path, uint32_t shareMode,
                                                       ErrorCode& error) {
    State& st = *state_;
    const std::wstring key = keyOf(st, path);
    error = st.injected(Operation::OpenItem, key);
    if (error) return nullptr;
    Parsed p;
    Found f;
    error = resolve(st, path, p, f);
    if (error == err::kSuccess && !f.node) error = err::kFileNotFound;
    if (error) return nullptr;
    const Entry& d = f.node->data;
    // GENERIC_WRITE on a read-only file is refused; on a folder the bit means nothing.
    if (!d.isFolder() && (d.attributes & attr::kReadOnly))
        error = err::kAccessDenied;
    else if (conflicts(*f.node, kAccRead | kAccWrite, shareMode))
        error = err::kSharingViolation;
    if (error) return nullptr;
    // The serial is the volume's position plus one, the same numbering fileIdentity uses.
    uint32_t serial = 1;
    for (size_t i = 0; i < st.volumes.size(); ++i)
        if (&st.volumes[i] == p.volume) serial = static_cast<uint32_t>(i + 1);
    return std::make_unique<MemoryItem>(state_, f.node, key, p.volume->fat, shareMode, serial);
}

// For an existing entry the checks run in this order: folder, CreateNew, read-only when writing,
// hidden or system under CreateAlways, then sharing. For a missing entry, OpenExisting gives
// kFileNotFound; any other disposition creates the file after checking its name. The volume root
// itself gives kAccessDenied.
std::unique_ptr<File> MemoryFileSystem::openFile(const std::wstring& path, FileAccess access,
                                                 uint32_t shareMode, Disposition disposition,
                                                 ErrorCode& error) {
    State& st = *state_;
    const std::wstring key = keyOf(st, path);
    error = st.injected(Operation::OpenFile, key);
    if (error) return nullptr;
    Parsed p;
    Found f;
    error = resolve(st, path, p, f);
    if (error == err::kSuccess && p.parts.empty()) error = err::kAccessDenied;
    if (error) return nullptr;
    const uint32_t acc = access == FileAccess::Read ? kAccRead : kAccRead | kAccWrite;
    NodePtr node = f.node;
    if (node) {
        const uint32_t a = node->data.attributes;
        // CreateAlways counts as writing even on a read handle, so it cannot overwrite a read-only
        // file.
        const bool writes = acc & kAccWrite || disposition == Disposition::CreateAlways;
        if (node->data.isFolder())
            error = err::kAccessDenied;
        else if (disposition == Disposition::CreateNew)
            error = err::kFileExists;
        else if (writes && (a & attr::kReadOnly))
            error = err::kAccessDenied;
        // CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL refuses hidden and system files.
        else if (disposition == Disposition::CreateAlways && (a & (attr::kHidden | attr::kSystem)))
            error = err::kAccessDenied;
        else if (conflicts(*node, acc, shareMode))
            error = err::kSharingViolation;
        if (error) return nullptr;
        // Overwriting empties the content and sets modified and accessed to now, keeping the
        // created time. Example: a file with kNotContentIndexed|kArchive ends up with kArchive
        // alone.
        if (disposition == Disposition::CreateAlways) {
            node->data.content.clear();
            // Overwriting clears the settable bits and sets the archive bit.
            node->data.attributes = normalized((a & attr::kCompressed) | attr::kArchive, false,
                                               p.volume->fat);
            node->data.modified = node->data.accessed = st.now();
        }
    } else {
        if (disposition == Disposition::OpenExisting)
            error = err::kFileNotFound;
        else if (!validName(f.leaf))
            error = err::kInvalidName;
        if (error) return nullptr;
        // A new file gets only the archive bit and the clock's time for all three stamps, and the
        // parent's modified time moves to now. The parent is non-null because the volume root was
        // refused above.
        node = std::make_shared<Node>();
        node->data.name = f.leaf;
        node->data.attributes = attr::kArchive;
        node->data.created = node->data.accessed = node->data.modified = st.now();
        f.parent->children[folded(f.leaf)] = node;
        entriesChanged(st, f.parent);
    }
    return std::make_unique<MemoryFile>(state_, node, key, acc, shareMode);
}

// Failures are injected by the source path. When both ends resolve to one entry, the rename
// changes only its spelling, or does nothing when ignoresCaseOnlyRename_ is set. Otherwise the
// target must be absent, a folder may not move into itself or across volumes, every open on the
// source must share delete, and nothing below a folder may be open. The node itself moves, so its
// fileIndex and open records go with it.
ErrorCode MemoryFileSystem::moveFile(const std::wstring& from, const std::wstring& to) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::Move, keyOf(st, from))) return e;
    Parsed pf, pt;
    Found ff, ft;
    if (const ErrorCode e = resolve(st, from, pf, ff)) return e;
    if (!ff.node) return err::kFileNotFound;
    if (pf.parts.empty()) return err::kAccessDenied;
    if (const ErrorCode e = resolve(st, to, pt, ft)) return e;
    if (pt.parts.empty()) return err::kAlreadyExists;
    if (!validName(ft.leaf)) return err::kInvalidName;
    const bool folder = ff.node->data.isFolder();
    if (pf.volume != pt.volume && folder) return err::kNotSameDevice;
    // Also true for the exact same path, which then stores the name unchanged.
    if (ft.node == ff.node) {  // the same entry: a change of letter case at most
        if (ignoresCaseOnlyRename_) return err::kSuccess;
        ff.node->data.name = ft.leaf;
        entriesChanged(st, ff.parent);
        return err::kSuccess;
    }
    if (ft.node) return err::kAlreadyExists;
    const std::wstring fromKey = pf.key(), toKey = pt.key();
    // Example: moving "C:\A" to "C:\A\B" gives the key "C:\A\B", which starts with "C:\A\", so it
    // is refused.
    if (folder && toKey.rfind(fromKey + L'\\', 0) == 0) return err::kInvalidParameter;
    if (conflicts(*ff.node, kAccDelete, kShareAll)) return err::kSharingViolation;
    if (folder && hasOpenBelow(*ff.node)) return err::kAccessDenied;

    NodePtr node = ff.node;
    ff.parent->children.erase(folded(ff.leaf));
    node->data.name = ft.leaf;
    if (pf.volume != pt.volume)  // a file copied to another volume keeps only what it can
        node->data.attributes = normalized(node->data.attributes, false, pt.volume->fat);
    ft.parent->children[folded(ft.leaf)] = node;
    entriesChanged(st, ff.parent);
    entriesChanged(st, ft.parent);
    return err::kSuccess;
}

// The replaced entry takes the replacement's content, fileIndex, and modified and accessed times.
// It keeps its own name, created time and attributes, and the replacement's entry is removed. An
// open on the replaced file without share delete gives kUnableToRemoveReplaced; one on the
// replacement gives kSharingViolation.
ErrorCode MemoryFileSystem::replaceFile(const std::wstring& replaced,
                                        const std::wstring& replacement) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::Replace, keyOf(st, replaced))) return e;
    Parsed pd, pn;
    Found fd, fn;
    if (const ErrorCode e = resolve(st, replaced, pd, fd)) return e;
    if (!fd.node) return err::kFileNotFound;
    if (const ErrorCode e = resolve(st, replacement, pn, fn)) return e;
    if (!fn.node) return err::kFileNotFound;
    if (fd.node->data.isFolder() || fn.node->data.isFolder()) return err::kAccessDenied;
    if (fd.node == fn.node) return err::kInvalidParameter;
    if (pd.volume != pn.volume) return err::kNotSameDevice;
    if (fd.node->data.attributes & attr::kReadOnly) return err::kAccessDenied;
    if (conflicts(*fd.node, kAccDelete, kShareAll)) return err::kUnableToRemoveReplaced;
    if (conflicts(*fn.node, kAccDelete, kShareAll)) return err::kSharingViolation;

    Entry& d = fd.node->data;
    const Entry& n = fn.node->data;
    d.content = n.content;
    // So fileIdentity on the replaced path now reports the replacement's former id.
    fd.node->fileIndex = fn.node->fileIndex;
    d.modified = n.modified;
    d.accessed = n.accessed;
    fn.parent->children.erase(folded(fn.leaf));
    entriesChanged(st, fd.parent);
    entriesChanged(st, fn.parent);
    return err::kSuccess;
}

// Deletes only files. A read-only file refuses, and so does any open without share delete,
// external holds included.
ErrorCode MemoryFileSystem::deleteFile(const std::wstring& path) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::DeleteFile, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (!f.node) return err::kFileNotFound;
    if (f.node->data.isFolder() || (f.node->data.attributes & attr::kReadOnly))
        return err::kAccessDenied;
    if (conflicts(*f.node, kAccDelete, kShareAll)) return err::kSharingViolation;
    f.parent->children.erase(folded(f.leaf));
    entriesChanged(st, f.parent);
    return err::kSuccess;
}

// The parent must already exist, since nothing above the leaf is created. The volume root itself
// reports kAlreadyExists.
ErrorCode MemoryFileSystem::createDirectory(const std::wstring& path) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::CreateDirectory, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (f.node) return err::kAlreadyExists;
    if (!validName(f.leaf)) return err::kInvalidName;
    auto node = std::make_shared<Node>();
    node->data.name = f.leaf;
    node->data.attributes = attr::kDirectory;
    node->data.created = node->data.accessed = node->data.modified = st.now();
    f.parent->children[folded(f.leaf)] = node;
    entriesChanged(st, f.parent);
    return err::kSuccess;
}

// Checked in this order: missing, not a folder (kDirectoryName), volume root or read-only
// (kAccessDenied), children present (kDirNotEmpty), then opens without share delete. A link in the
// last place is not followed, so the link itself is removed and its target stays.
ErrorCode MemoryFileSystem::removeDirectory(const std::wstring& path) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::RemoveDirectory, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (!f.node) return err::kFileNotFound;
    if (!f.node->data.isFolder()) return err::kDirectoryName;
    // RemoveDirectoryW refuses a read-only folder, unlike the opens above.
    if (p.parts.empty() || (f.node->data.attributes & attr::kReadOnly)) return err::kAccessDenied;
    if (!f.node->children.empty()) return err::kDirNotEmpty;
    if (conflicts(*f.node, kAccDelete, kShareAll)) return err::kSharingViolation;
    f.parent->children.erase(folded(f.leaf));
    entriesChanged(st, f.parent);
    return err::kSuccess;
}

// Codes outside this table, such as kDirNotEmpty, give an empty string.
std::wstring MemoryFileSystem::errorText(ErrorCode code) {
    static const std::map<ErrorCode, const wchar_t*> texts = {
        {err::kInvalidFunction, L"Incorrect function."},
        {err::kFileNotFound, L"The system cannot find the file specified."},
        {err::kPathNotFound, L"The system cannot find the path specified."},
        {err::kAccessDenied, L"Access is denied."},
        {err::kSharingViolation,
         L"The process cannot access the file because it is being used by another process."},
        {err::kNotSupported, L"The request is not supported."},
        {err::kFileExists, L"The file exists."},
        {err::kInvalidParameter, L"The parameter is incorrect."},
        {err::kDiskFull, L"There is not enough space on the disk."},
        {err::kInvalidName, L"The filename, directory name, or volume label syntax is incorrect."},
        {err::kAlreadyExists, L"Cannot create a file when that file already exists."},
    };
    const auto it = texts.find(code);
    return it == texts.end() ? std::wstring() : it->second;
}

// Every link on the path is followed, the last one included, and the text is rebuilt from stored
// spellings. Example: with "C:\L" a link to "C:\Data", "c:\l" gives "C:\Data". A volume root ends
// with a backslash, so "c:\" gives "C:\".
ErrorCode MemoryFileSystem::finalPath(const std::wstring& path, std::wstring& out) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::FinalPath, keyOf(st, path))) return e;
    Parsed p;
    if (const ErrorCode e = parse(st, path, p)) return e;
    NodePtr node;
    std::wstring text;
    if (!p.parts.empty()) {
        if (const ErrorCode e = walkFolders(st, p, p.parts.size() - 1, node, &text, 0)) return e;
        auto it = node->children.find(folded(p.parts.back()));
        if (it == node->children.end()) return err::kFileNotFound;
        node = it->second;
        text += L'\\' + node->data.name;
        if (!node->linkTarget.empty()) {
            if (const ErrorCode e = followLink(st, node, &text, 0)) return e;
        }
    }
    bool root = p.parts.empty();
    if (root) text = p.volume->root;
    // The root test compares nodes, so a link whose target is a volume root also gets the trailing
    // backslash.
    for (const auto& v : st.volumes) root = root || v.top == node;
    if (root) text += L'\\';
    out = text;
    return err::kSuccess;
}

// number counts calls through State::injected from now on, of any operation. A value of 2 lets one
// call pass and fails the next; 0 turns the countdown off.
void MemoryFileSystem::failCallNumber(size_t number, ErrorCode error) {
    state_->callsToFailure = number;
    state_->failureError = error;
}

// The serial and id follow the same numbering as openItem. A link in the last place reports its
// own id rather than its target's.
ErrorCode MemoryFileSystem::fileIdentity(const std::wstring& path, uint32_t& volumeSerial,
                                         uint64_t& fileId) {
    State& st = *state_;
    if (const ErrorCode e = st.injected(Operation::FileIdentity, keyOf(st, path))) return e;
    Parsed p;
    Found f;
    if (const ErrorCode e = resolve(st, path, p, f)) return e;
    if (!f.node) return err::kFileNotFound;
    volumeSerial = 1;
    for (size_t i = 0; i < st.volumes.size(); ++i)
        if (&st.volumes[i] == p.volume) volumeSerial = static_cast<uint32_t>(i + 1);
    fileId = f.node->fileIndex;
    return err::kSuccess;
}

}  // namespace korv::test
