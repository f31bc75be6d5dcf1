// The attribute word and the name case of one item.
#pragma once

#include <cstdint>
#include <string>

#include "core/options.h"

namespace korv {

// Attribute indexes: the numbers by which options select one attribute.
inline constexpr int kAttrReadOnly = 0;
inline constexpr int kAttrArchive = 1;
inline constexpr int kAttrSystem = 2;
inline constexpr int kAttrHidden = 3;
inline constexpr int kAttrCompressed = 4;
inline constexpr int kAttrIndex = 5;  // not content-indexed

uint32_t AttributeBit(int index);
bool AttributeBitSet(int index, uint32_t word);

// The word with the one bit of `index` set (cbChecked), cleared
// (cbUnchecked) or left as it is (cbGrayed).
uint32_t ApplyAttributeState(int index, TCheckBoxState state, uint32_t word);

// Six characters in the order R, H, A, S, C, I; "-" for a clear bit.
std::wstring AttributesToText(uint32_t word);

struct AttributeOptions {
    TCheckBoxState readOnly = cbGrayed, archive = cbGrayed, system = cbGrayed, hidden = cbGrayed;
    TCheckBoxState compress = cbGrayed, index = cbGrayed;
};
template <class Options>
AttributeOptions AttributeOptionsOf(const Options& o) {
    return {o.F_ReadOnly, o.F_Archive, o.F_System, o.F_Hidden, o.F_Compress, o.F_Index};
}

// Archive, system, hidden and read-only in this order; then, on NTFS only,
// not-content-indexed and compressed. Other bits pass through.
uint32_t NewAttributeWord(uint32_t current, const AttributeOptions& options, bool ntfs);

// The 26 letters A-Z/a-z only; every other character stays.
std::wstring AsciiUpper(std::wstring text);
std::wstring AsciiLower(std::wstring text);

// A file path with its name converted by a file name-case code (30 to 35):
// base and extension (from the last "." on) each upper-cased, lower-cased or
// kept. Another code returns the path unchanged.
std::wstring FileNameInCase(const std::wstring& path, int code);

// A folder path converted as a whole by code 30 (upper) or 33 (lower).
// Another code returns the path unchanged.
std::wstring FolderPathInCase(const std::wstring& path, int code);

// Codes that change a name: 30..35 for files, 30 and 33 for folders. A
// damaged configuration may hold another one; it changes nothing.
bool IsFileNameCase(int code);
bool IsFolderNameCase(int code);

}  // namespace korv
