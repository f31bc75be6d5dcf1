/*
 * Takes Windows paths apart by text alone, without touching the file system: folder and name split
 * at the last delimiter or colon, the drive part is read from drive-letter, UNC and "\\?\" or
 * "\\.\" forms, and the photo test compares the lowercased extension with a fixed list.
 */
#include "core/path_parts.h"

namespace korv {

namespace {
bool isDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

// "C:a.txt" splits at 2; "a.txt", with no delimiter, at 0.
size_t nameStart(const std::wstring& path) {
    const size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring::npos ? 0 : last + 1;
}

bool isLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// Only A to Z are lowered; every other character stays as it is.
wchar_t asciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

// "\\server\share" starting at `at` (the position of the server name).
std::wstring uncShare(const std::wstring& path, size_t at, const std::wstring& lead) {
    size_t server = at;
    while (server < path.size() && !isDelimiter(path[server])) ++server;
    // For "\\srv\sh\x" with at 2 the server ends at 5 and the share at 8, giving lead + "srv\sh";
    // an empty server, or nothing after it, gives "".
    if (server == at || server >= path.size()) return L"";
    size_t share = server + 1;
    while (share < path.size() && !isDelimiter(path[share])) ++share;
    if (share == server + 1) return L"";
    return lead + path.substr(at, share - at);
}
}  // namespace

std::wstring FolderPart(const std::wstring& path) { return path.substr(0, nameStart(path)); }

std::wstring NamePart(const std::wstring& path) { return path.substr(nameStart(path)); }

std::wstring ExtensionPart(const std::wstring& path) {
    const std::wstring name = NamePart(path);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? L"" : name.substr(dot);
}

std::wstring DrivePart(const std::wstring& path) {
    std::wstring p = path;
    std::wstring lead;
    if (p.size() >= 4 && isDelimiter(p[0]) && isDelimiter(p[1]) && (p[2] == L'?' || p[2] == L'.') &&
        isDelimiter(p[3])) {
        lead = p.substr(0, 4);
        p = p.substr(4);
        // The prefix stays in the result, so "\\?\C:\x" gives "\\?\C:".
        if (p.size() >= 4 && asciiLower(p[0]) == L'u' && asciiLower(p[1]) == L'n' &&
            asciiLower(p[2]) == L'c' && isDelimiter(p[3]))
            return uncShare(p, 4, lead + p.substr(0, 4));
    }
    if (p.size() >= 2 && isLetter(p[0]) && p[1] == L':') return lead + p.substr(0, 2);
    if (lead.empty() && p.size() >= 2 && isDelimiter(p[0]) && isDelimiter(p[1]))
        return uncShare(p, 2, p.substr(0, 2));
    return L"";
}

// The test is textual: any nonempty path ending in "\", "/" or ":" passes.
bool IsDriveRoot(const std::wstring& path) { return !path.empty() && FolderPart(path) == path; }

bool HasPhotoExtension(const std::wstring& path) {
    // A name without a dot has an empty extension and never matches.
    std::wstring ext = ExtensionPart(path);
    for (auto& c : ext) c = asciiLower(c);
    static const wchar_t* const kPhotoExtensions[] = {
        L".jpg",  L".jpeg", L".jpe",  L".dng", L".cr2", L".nef", L".nrw",
        L".arw",  L".orf",  L".rw2",  L".pef", L".raf", L".cr3", L".heic",
        L".heif", L".hif",  L".avif", L".png", L".webp"};
    for (const wchar_t* known : kPhotoExtensions)
        if (ext == known) return true;
    return false;
}

}  // namespace korv
