// The stored values of each key as the store must write them, and a way to
// fill a key with a distinct valid value for each, so that a round trip shows
// that every value is both read and written under its own name.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "sys/registry.h"

namespace korv::test {

// Each kind fixes the registry type and the distinct test value used for a stored value, through
// typeOf and distinctValue.
enum class Kind {
    Tri,
    Bool,
    Int,
    Cardinal,
    Date,
    Text,
    DateSource,
    NameCase,
    DateFilter,
    SizeFilter,
    SizeUnit
};

// name points at a string literal in the lists below, so it outlives the vectors that hold it.
struct StoredValue {
    const wchar_t* name;
    Kind kind;
};

// Values shared by the file and folder keys. Their position is the index i that distinctValue
// uses, and fileValues and folderValues extend this list.
inline std::vector<StoredValue> pageValues() {
    return {
        {L"ReadOnly", Kind::Tri},
        {L"Hidden", Kind::Tri},
        {L"Archive", Kind::Tri},
        {L"System", Kind::Tri},
        {L"Compress", Kind::Tri},
        {L"Index", Kind::Tri},
        {L"NameList", Kind::NameCase},
        {L"DateTime", Kind::Bool},
        {L"CreatedValue", Kind::Date},
        {L"ModifiedValue", Kind::Date},
        {L"AccessedValue", Kind::Date},
        {L"CreatedTime", Kind::Bool},
        {L"CreatedDate", Kind::Bool},
        {L"CreatedToggle", Kind::Bool},
        {L"ModifiedTime", Kind::Bool},
        {L"ModifiedDate", Kind::Bool},
        {L"ModifiedToggle", Kind::Bool},
        {L"AccessedTime", Kind::Bool},
        {L"AccessedDate", Kind::Bool},
        {L"AccessedToggle", Kind::Bool},
        {L"CreatedList", Kind::DateSource},
        {L"ModifiedList", Kind::DateSource},
        {L"AccessedList", Kind::DateSource},
        {L"MaskDay", Kind::Bool},
        {L"MaskMonth", Kind::Bool},
        {L"MaskYear", Kind::Bool},
        {L"MaskHour", Kind::Bool},
        {L"MaskMinute", Kind::Bool},
        {L"MaskSecond", Kind::Bool},
        {L"RandomDateMin", Kind::Date},
        {L"RandomDateMax", Kind::Date},
        {L"RandomTimeMin", Kind::Date},
        {L"RandomTimeMax", Kind::Date},
        {L"OffsetYear", Kind::Int},
        {L"OffsetMonth", Kind::Int},
        {L"OffsetDay", Kind::Int},
        {L"OffsetHour", Kind::Int},
        {L"OffsetMinute", Kind::Int},
        {L"OffsetSecond", Kind::Int},
        {L"Limit", Kind::Bool},
        {L"LimitMinForce", Kind::Bool},
        {L"LimitMaxForce", Kind::Bool},
        {L"LimitDateMin", Kind::Date},
        {L"LimitDateMax", Kind::Date},
        {L"LimitTimeMin", Kind::Date},
        {L"LimitTimeMax", Kind::Date},
        {L"SubDir", Kind::Bool},
        {L"!DT", Kind::Bool},
        {L"!DTList", Kind::DateFilter},
        {L"!DTDateMin", Kind::Date},
        {L"!DTDateMax", Kind::Date},
        {L"!DTTimeMin", Kind::Date},
        {L"!DTTimeMax", Kind::Date},
        {L"!Attribute", Kind::Bool},
        {L"!ReadOnly", Kind::Tri},
        {L"!Archive", Kind::Tri},
        {L"!Hidden", Kind::Tri},
        {L"!System", Kind::Tri},
        {L"!Compress", Kind::Tri},
        {L"!Index", Kind::Tri},
        {L"!Name", Kind::Bool},
        {L"!NameInclude", Kind::Bool},
    };
}

// The file key holds the shared values plus the photo date and the size filter values.
inline std::vector<StoredValue> fileValues() {
    auto v = pageValues();
    v.insert(v.end(), {
                          {L"PhotoValue", Kind::Date},
                          {L"PhotoTime", Kind::Bool},
                          {L"PhotoDate", Kind::Bool},
                          {L"PhotoToggle", Kind::Bool},
                          {L"PhotoList", Kind::DateSource},
                          {L"!Size", Kind::Bool},
                          {L"!SizeList", Kind::SizeFilter},
                          {L"!SizeMin", Kind::Cardinal},
                          {L"!SizeMax", Kind::Cardinal},
                          {L"!UnitList", Kind::SizeUnit},
                          {L"!NameGroup", Kind::Bool},
                      });
    return v;
}

// The folder key adds only Offset to the shared values.
inline std::vector<StoredValue> folderValues() {
    auto v = pageValues();
    v.push_back({L"Offset", Kind::Bool});
    return v;
}

// The global settings key, where the four Pos values are Text and the rest are dwords.
inline std::vector<StoredValue> settingsValues() {
    return {
        {L"FileSave", Kind::Bool},    {L"FolderSave", Kind::Bool}, {L"OtherIcon", Kind::Bool},
        {L"OtherDetail", Kind::Bool}, {L"OtherOK", Kind::Bool},    {L"OtherShow", Kind::Bool},
        {L"PosMN", Kind::Text},       {L"PosFIF", Kind::Text},     {L"PosFOF", Kind::Text},
        {L"PosREP", Kind::Text},      {L"UndoCapMB", Kind::Int},
    };
}

// Stores the double's bit pattern least significant byte first. It extracts the bytes by shifting
// rather than copying them, so they come out the same on any host byte order.
inline RegValue dateValue(double d) {
    uint8_t b[8];
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    return RegValue::binary(b, 8);
}

// A valid value for the i-th entry that no constructor uses as a default.
// Booleans take `flag`, so running with both polarities catches a Boolean
// that is not read at all.
inline RegValue distinctValue(Kind kind, size_t i, bool flag) {
    // The index makes Int, Cardinal, Date and Text values differ between entries, so a value read
    // from a neighbouring name shows up as a mismatch.
    const auto n = static_cast<uint32_t>(i);
    switch (kind) {
        case Kind::Tri: return RegValue::dword(n % 2);  // never cbGrayed
        case Kind::Bool: return RegValue::dword(flag ? 1 : 0);
        case Kind::Int:
            // For example, i = 3 gives -103, stored as its two's-complement dword.
            return RegValue::dword(static_cast<uint32_t>(-100 - static_cast<int32_t>(n)));
        // Every value here is above the int32 maximum, so reading it as signed would change it.
        case Kind::Cardinal: return RegValue::dword(3'000'000'000u + n);
        // For example, i = 2 gives 40002.25, and the quarter day checks that the time of day
        // survives.
        case Kind::Date: return dateValue(40000.0 + n + 0.25);
        // For example, i = 5 gives "15,2,3,4".
        case Kind::Text: return RegValue::string(L"1" + std::to_wstring(n) + L",2,3,4");
        case Kind::DateSource: return RegValue::dword(flag ? 16 : 15);  // in both lists
        case Kind::NameCase: return RegValue::dword(flag ? 33 : 30);    // in both lists
        case Kind::DateFilter: return RegValue::dword(58);
        case Kind::SizeFilter: return RegValue::dword(72);
        case Kind::SizeUnit: return RegValue::dword(82);
    }
    // Reached only for a value outside the enumerators, and returns a default RegValue.
    return {};
}

// The registry type each kind must be stored with, matching how distinctValue encodes it.
inline RegType typeOf(Kind kind) {
    switch (kind) {
        case Kind::Date: return RegType::Binary;
        case Kind::Text: return RegType::String;
        default: return RegType::Dword;
    }
}

}  // namespace korv::test
