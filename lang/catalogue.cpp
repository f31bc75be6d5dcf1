/*
 * Reads a language file from the program's folder and looks up its texts. OpenLanguageFile reads
 * the whole file, decodes it with DecodeText and the given ANSI decoder, and parse builds one map
 * per section from key=value lines. Section and key names are stored through FoldName, and
 * readString and hasKey fold their arguments the same way, so lookups match as FoldCase defines.
 * ReadMessage reads from the Misc section and turns each break marker into CRLF.
 */
#include "lang/catalogue.h"

#include "sys/text_codec.h"

namespace korv {

namespace {

constexpr wchar_t kMiscSection[] = L"Misc";
// The length must stay in step with the marker above.
constexpr wchar_t kBreakMarker[] = L"*|*";
constexpr size_t kBreakMarkerLength = 3;
// A language file is a few kilobytes; anything far larger is not one.
constexpr uint64_t kMaxFileSize = 16u * 1024 * 1024;

// Only spaces and tabs are trimmed.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring trim(const std::wstring& s) {
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// One matching pair of double or single quotes is removed; a lone quote or a mismatched pair is
// kept as it is.
std::wstring unquote(const std::wstring& s) {
    if (s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

// CR, LF and CRLF each end one line, and empty lines are kept: "a\r\n\nb" gives "a", "", "b". A
// last line without an ending is added only when it is not empty.
std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.push_back(line);
            line.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::wstring FoldName(const std::wstring& name) { return FoldCase(name); }

Catalogue Catalogue::parse(const std::wstring& text) {
    Catalogue catalogue;
    std::map<std::wstring, std::wstring>* section = nullptr;
    for (const std::wstring& raw : splitLines(text)) {
        const std::wstring line = trim(raw);
        // Blank lines and lines starting with ';' are skipped.
        if (line.empty() || line[0] == L';') continue;
        if (line[0] == L'[') {
            // Without "]" the rest of the line is the name, so "[Misc" opens Misc; text after "]"
            // is ignored.
            const size_t close = line.find(L']');
            const std::wstring name = trim(
                line.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
            // operator[] creates the section or reopens it, so two headers with the same folded
            // name share one map.
            section = &catalogue.sections_[FoldName(name)];
            continue;
        }
        const size_t eq = line.find(L'=');
        // Lines before any section header, or without '=', are ignored.
        if (!section || eq == std::wstring::npos) continue;
        const std::wstring key = trim(line.substr(0, eq));
        if (key.empty()) continue;
        // The value is everything after the first '=', so it may hold '='. emplace keeps the first
        // value of a repeated key.
        section->emplace(FoldName(key), unquote(trim(line.substr(eq + 1))));
    }
    return catalogue;
}

std::wstring Catalogue::readString(const std::wstring& section, const std::wstring& key,
                                   const std::wstring& fallback) const {
    const auto s = sections_.find(FoldName(section));
    if (s == sections_.end()) return fallback;
    const auto k = s->second.find(FoldName(key));
    return k == s->second.end() ? fallback : k->second;
}

bool Catalogue::hasKey(const std::wstring& section, const std::wstring& key) const {
    const auto s = sections_.find(FoldName(section));
    return s != sections_.end() && s->second.count(FoldName(key)) != 0;
}

// The folder keeps its separator; with none, the file name is used alone.
std::wstring ProgramFolder(const std::wstring& programPath) {
    const size_t slash = programPath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : programPath.substr(0, slash + 1);
}

std::unique_ptr<Catalogue> OpenLanguageFile(FileSystem& fs, const std::wstring& programPath,
                                            const std::wstring& fileName, AnsiDecoder ansi) {
    const std::wstring path = ProgramFolder(programPath) + fileName;
    ErrorCode error = err::kSuccess;
    std::unique_ptr<File> file = fs.openFile(path, FileAccess::Read, share::kRead | share::kWrite,
                                             Disposition::OpenExisting, error);
    // Failing to open, failing to get the size, an oversize file or a failed read each give
    // nullptr.
    if (!file) return nullptr;
    uint64_t size = 0;
    if (file->size(size) != err::kSuccess || size > kMaxFileSize) return nullptr;
    // The size is checked against the cap before the buffer is allocated.
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    size_t filled = 0;
    while (filled < bytes.size()) {
        size_t got = 0;
        if (file->read(bytes.data() + filled, bytes.size() - filled, got) != err::kSuccess)
            return nullptr;
        // A read of zero bytes ends the loop early, and the buffer is cut to the bytes actually
        // read.
        if (got == 0) break;
        filled += got;
    }
    bytes.resize(filled);
    return std::make_unique<Catalogue>(Catalogue::parse(DecodeText(bytes, ansi)));
}

std::wstring ExpandLineBreaks(const std::wstring& value) {
    // Text without a marker comes back unchanged.
    if (value.find(kBreakMarker) == std::wstring::npos) return value;
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = value.find(kBreakMarker, start);
        if (at == std::wstring::npos) break;
        pieces.push_back(value.substr(start, at - start));
        start = at + kBreakMarkerLength;
    }
    pieces.push_back(value.substr(start));
    // Leading empty pieces collapse into the one break added before the
    // last piece: "*|**|*Two" is a single break followed by "Two".
    std::wstring result;
    // Empty pieces after the first text piece each still add a break: "A*|**|*B" gives "A", CRLF,
    // CRLF, "B". A leading marker adds no break: "*|*A*|*B" gives "A", CRLF, "B".
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        if (result.empty())
            result = pieces[i];
        else
            result += L"\r\n" + pieces[i];
    }
    return result + L"\r\n" + pieces.back();
}

std::wstring ReadMessage(const Catalogue* catalogue, const std::wstring& defaultText,
                         const std::wstring& key) {
    // Without a catalogue the default text is used. With one, a missing key yields an empty
    // string, because the fallback passed is empty.
    if (!catalogue) return defaultText;
    return ExpandLineBreaks(catalogue->readString(kMiscSection, key, L""));
}

}  // namespace korv
