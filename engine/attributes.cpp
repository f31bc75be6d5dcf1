/*
 * Maps six attribute indexes to bits of a file attribute word. It turns tri-state checkbox options
 * into a new word and into a six-letter text, and it converts the case of file names and folder
 * paths. AttributeBit holds the only table the attribute helpers go through, so an index outside 0
 * to 5 gives bit 0 and changes or reports nothing. The case helpers touch ASCII letters only, and
 * a code outside the accepted ranges returns the path unchanged.
 */
#include "engine/attributes.h"

#include "core/path_parts.h"
#include "sys/types.h"

namespace korv {

uint32_t AttributeBit(int index) {
    static const uint32_t kBits[] = {attr::kReadOnly, attr::kArchive,    attr::kSystem,
                                     attr::kHidden,   attr::kCompressed, attr::kNotContentIndexed};
    // An out-of-range index yields 0. AttributeBitSet then answers false, and ApplyAttributeState
    // returns the word as it was, since word | 0 and word & ~0 both keep it.
    return index >= 0 && index < 6 ? kBits[index] : 0;
}

bool AttributeBitSet(int index, uint32_t word) { return (word & AttributeBit(index)) != 0; }

uint32_t ApplyAttributeState(int index, TCheckBoxState state, uint32_t word) {
    switch (state) {
        case cbChecked: return word | AttributeBit(index);
        case cbUnchecked: return word & ~AttributeBit(index);
        default: return word;
    }
}

std::wstring AttributesToText(uint32_t word) {
    const struct {
        int index;
        wchar_t letter;
    } order[] = {{kAttrReadOnly, L'R'}, {kAttrHidden, L'H'},     {kAttrArchive, L'A'},
                 {kAttrSystem, L'S'},   {kAttrCompressed, L'C'}, {kAttrIndex, L'I'}};
    std::wstring text;
    // A word with only the read-only and hidden bits set gives "RH----".
    for (const auto& o : order) text += AttributeBitSet(o.index, word) ? o.letter : L'-';
    return text;
}

uint32_t NewAttributeWord(uint32_t current, const AttributeOptions& options, bool ntfs) {
    uint32_t word = current;
    word = ApplyAttributeState(kAttrArchive, options.archive, word);
    word = ApplyAttributeState(kAttrSystem, options.system, word);
    word = ApplyAttributeState(kAttrHidden, options.hidden, word);
    word = ApplyAttributeState(kAttrReadOnly, options.readOnly, word);
    // Off NTFS, the compressed and not-content-indexed bits stay as they are in `current`,
    // whatever the options say.
    if (ntfs) {
        word = ApplyAttributeState(kAttrIndex, options.index, word);
        word = ApplyAttributeState(kAttrCompressed, options.compress, word);
    }
    return word;
}

std::wstring AsciiUpper(std::wstring text) {
    for (auto& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    return text;
}

std::wstring AsciiLower(std::wstring text) {
    for (auto& c : text)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    return text;
}

bool IsFileNameCase(int code) {
    // This test holds only while the six file codes form one contiguous range from NameUpper to
    // NameExtLower.
    return code >= name_case::NameUpper && code <= name_case::NameExtLower;
}

bool IsFolderNameCase(int code) {
    return code == name_case::NameUpper || code == name_case::NameLower;
}

std::wstring FileNameInCase(const std::wstring& path, int code) {
    const std::wstring folder = FolderPart(path);
    const std::wstring name = NamePart(path);
    const size_t dot = name.rfind(L'.');
    // "archive.tar.gz" splits into "archive.tar" and ".gz". ".profile" gives an empty base and the
    // whole name as extension, so NameUpper leaves that name as it is.
    std::wstring base = dot == std::wstring::npos ? name : name.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos ? L"" : name.substr(dot);
    switch (code) {
        case name_case::NameUpper: base = AsciiUpper(base); break;
        case name_case::ExtUpper: ext = AsciiUpper(ext); break;
        case name_case::NameExtUpper:
            base = AsciiUpper(base);
            ext = AsciiUpper(ext);
            break;
        case name_case::NameLower: base = AsciiLower(base); break;
        case name_case::ExtLower: ext = AsciiLower(ext); break;
        case name_case::NameExtLower:
            base = AsciiLower(base);
            ext = AsciiLower(ext);
            break;
        default: return path;
    }
    return folder + base + ext;
}

std::wstring FolderPathInCase(const std::wstring& path, int code) {
    // The whole path changes case, drive and parent folders included.
    if (code == name_case::NameUpper) return AsciiUpper(path);
    if (code == name_case::NameLower) return AsciiLower(path);
    return path;
}

}  // namespace korv
