/*
 * Reads and writes the settings, folder and file records as registry values, using one table per
 * record that both directions walk. Each visit function calls the visitor once per value with its
 * name and field. ValueReader overwrites a field only when a stored value of the right form and
 * range exists, and ValueWriter collects the values into a list. Writing creates the key, writes
 * every listed value and the List subkey, and only then deletes values and subkeys the list does
 * not name. The filters' name lists live in that subkey as List0, List1 and so on.
 */
#include "core/config_store.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "sys/text_codec.h"

namespace korv {

namespace {

// ---- The tables: one call per stored value, shared by reading and writing --

template <typename Record, typename V>
void visitFilterCommon(Record& f, V& v) {
    // Shared by file and folder filters; the ! prefix keeps filter names apart from the page
    // values stored in the same key, e.g. !ReadOnly beside ReadOnly.
    v.boolean(L"!DT", f.F_DT);
    v.code(L"!DTList", f.F_DTList, DateFilterList(), date_filter::CreatedBetween);
    v.date(L"!DTDateMin", f.F_DTDateMin);
    v.date(L"!DTDateMax", f.F_DTDateMax);
    v.date(L"!DTTimeMin", f.F_DTTimeMin);
    v.date(L"!DTTimeMax", f.F_DTTimeMax);
}

template <typename Record, typename V>
void visitFilterAttributes(Record& f, V& v) {
    v.boolean(L"!Attribute", f.F_Attribute);
    v.tri(L"!ReadOnly", f.F_ReadOnly);
    v.tri(L"!Archive", f.F_Archive);
    v.tri(L"!Hidden", f.F_Hidden);
    v.tri(L"!System", f.F_System);
    v.tri(L"!Compress", f.F_Compress);
    v.tri(L"!Index", f.F_Index);
    v.boolean(L"!Name", f.F_Name);
    v.boolean(L"!NameInclude", f.F_NameInclude);
}

// The values that files and folders share, in the order of the file key.
template <typename Record, typename V>
void visitPageCommon(Record& r, V& v, std::span<const CodeEntry> dateSources,
                     std::span<const CodeEntry> nameCases) {
    // Reading and writing stay in step because both walk this same sequence, so a value added here
    // is both saved and loaded; the order also fixes the order of writing.
    v.tri(L"ReadOnly", r.F_ReadOnly);
    v.tri(L"Hidden", r.F_Hidden);
    v.tri(L"Archive", r.F_Archive);
    v.tri(L"System", r.F_System);
    v.tri(L"Compress", r.F_Compress);
    v.tri(L"Index", r.F_Index);
    v.code(L"NameList", r.F_NameList, nameCases, name_case::NoChanges);
    v.boolean(L"DateTime", r.F_DateTime);
    v.date(L"CreatedValue", r.F_CreatedValue);
    v.date(L"ModifiedValue", r.F_ModifiedValue);
    v.date(L"AccessedValue", r.F_AccessedValue);
    v.boolean(L"CreatedTime", r.F_CreatedTime);
    v.boolean(L"CreatedDate", r.F_CreatedDate);
    v.boolean(L"CreatedToggle", r.F_CreatedToggle);
    v.boolean(L"ModifiedTime", r.F_ModifiedTime);
    v.boolean(L"ModifiedDate", r.F_ModifiedDate);
    v.boolean(L"ModifiedToggle", r.F_ModifiedToggle);
    v.boolean(L"AccessedTime", r.F_AccessedTime);
    v.boolean(L"AccessedDate", r.F_AccessedDate);
    v.boolean(L"AccessedToggle", r.F_AccessedToggle);
    v.code(L"CreatedList", r.F_CreatedList, dateSources, date_source::NoChanges);
    v.code(L"ModifiedList", r.F_ModifiedList, dateSources, date_source::NoChanges);
    v.code(L"AccessedList", r.F_AccessedList, dateSources, date_source::NoChanges);
    v.boolean(L"MaskDay", r.F_MaskDay);
    v.boolean(L"MaskMonth", r.F_MaskMonth);
    v.boolean(L"MaskYear", r.F_MaskYear);
    v.boolean(L"MaskHour", r.F_MaskHour);
    v.boolean(L"MaskMinute", r.F_MaskMinute);
    v.boolean(L"MaskSecond", r.F_MaskSecond);
    v.date(L"RandomDateMin", r.F_RandomDateMin);
    v.date(L"RandomDateMax", r.F_RandomDateMax);
    v.date(L"RandomTimeMin", r.F_RandomTimeMin);
    v.date(L"RandomTimeMax", r.F_RandomTimeMax);
    v.integer(L"OffsetYear", r.F_OffsetYear);
    v.integer(L"OffsetMonth", r.F_OffsetMonth);
    v.integer(L"OffsetDay", r.F_OffsetDay);
    v.integer(L"OffsetHour", r.F_OffsetHour);
    v.integer(L"OffsetMinute", r.F_OffsetMinute);
    v.integer(L"OffsetSecond", r.F_OffsetSecond);
    v.boolean(L"Limit", r.F_Limit);
    v.boolean(L"LimitMinForce", r.F_LimitMinForce);
    v.boolean(L"LimitMaxForce", r.F_LimitMaxForce);
    v.date(L"LimitDateMin", r.F_LimitDateMin);
    v.date(L"LimitDateMax", r.F_LimitDateMax);
    v.date(L"LimitTimeMin", r.F_LimitTimeMin);
    v.date(L"LimitTimeMax", r.F_LimitTimeMax);
    v.boolean(L"SubDir", r.F_SubDir);
}

template <typename FI, typename V>
void visitFile(FI& fi, V& v) {
    // Files and folders pass their own date-source and name-case lists, so a code valid for one
    // page can fall back to the default on the other.
    visitPageCommon(fi, v, FileDateSourceList(), FileNameCaseList());
    v.date(L"PhotoValue", fi.F_PhotoValue);
    v.boolean(L"PhotoTime", fi.F_PhotoTime);
    v.boolean(L"PhotoDate", fi.F_PhotoDate);
    v.boolean(L"PhotoToggle", fi.F_PhotoToggle);
    v.code(L"PhotoList", fi.F_PhotoList, FileDateSourceList(), date_source::NoChanges);
    auto& f = fi.F_Filter;
    visitFilterCommon(f, v);
    v.boolean(L"!Size", f.F_Size);
    v.code(L"!SizeList", f.F_SizeList, SizeFilterList(), size_filter::Between);
    v.cardinal(L"!SizeMin", f.F_SizeMin);
    v.cardinal(L"!SizeMax", f.F_SizeMax);
    v.code(L"!UnitList", f.F_UnitList, SizeUnitList(), size_unit::Bytes);
    visitFilterAttributes(f, v);
    v.boolean(L"!NameGroup", f.F_NameGroup);
}

template <typename FO, typename V>
void visitFolder(FO& fo, V& v) {
    visitPageCommon(fo, v, FolderDateSourceList(), FolderNameCaseList());
    v.boolean(L"Offset", fo.F_Offset);
    visitFilterCommon(fo.F_Filter, v);
    visitFilterAttributes(fo.F_Filter, v);
}

template <typename S, typename V>
void visitSettings(S& s, V& v) {
    v.boolean(L"FileSave", s.F_FileSave);
    v.boolean(L"FolderSave", s.F_FolderSave);
    v.boolean(L"OtherIcon", s.F_OtherIcon);
    v.boolean(L"OtherDetail", s.F_OtherDetail);
    v.boolean(L"OtherOK", s.F_OtherOK);
    v.boolean(L"OtherShow", s.F_OtherShow);
    v.text(L"PosMN", s.F_PosMN);
    v.text(L"PosFIF", s.F_PosFIF);
    v.text(L"PosFOF", s.F_PosFOF);
    v.text(L"PosREP", s.F_PosREP);
    v.integer(L"UndoCapMB", s.F_UndoCapMB);
}

// ---- Reading ---------------------------------------------------------------

class ValueReader {
public:
    ValueReader(Registry& registry, const std::wstring& key) : registry_(registry), key_(key) {}

    // Values 0 to 2 map straight to check-box states and anything larger becomes cbGrayed; a
    // missing value, or one asDword cannot give, leaves the field alone.
    void tri(const wchar_t* name, TCheckBoxState& field) {
        if (const auto d = dword(name))
            field = *d <= 2 ? static_cast<TCheckBoxState>(*d) : cbGrayed;
    }
    void boolean(const wchar_t* name, bool& field) {
        if (const auto d = dword(name)) field = *d != 0;
    }
    void integer(const wchar_t* name, int32_t& field) {
        // The DWORD's bits are taken as signed, so 0xFFFFFFFF reads back as -1, matching the cast
        // in the writer's integer().
        if (const auto d = dword(name)) field = static_cast<int32_t>(*d);
    }
    void cardinal(const wchar_t* name, uint32_t& field) {
        if (const auto d = dword(name)) field = *d;
    }
    template <typename T>
    void code(const wchar_t* name, T& field, std::span<const CodeEntry> list, T fallback) {
        const auto d = dword(name);
        if (!d) return;
        // Signed code types read the DWORD as int32 first, so 0xFFFFFFFF becomes -1 rather than
        // 4294967295 before the list lookup.
        const int64_t stored = std::is_signed_v<T> ? int64_t{static_cast<int32_t>(*d)}
                                                   : int64_t{*d};
        const bool known = std::any_of(list.begin(), list.end(),
                                       [&](const CodeEntry& e) { return e.code == stored; });
        // A code not in the list is replaced by the fallback, e.g. a stored 99 with no entry for
        // 99 gives the table's default.
        field = known ? static_cast<T>(stored) : fallback;
    }
    void date(const wchar_t* name, TDateTime& field) {
        const auto v = registry_.readValue(key_, name);
        // Only an 8-byte binary value is accepted; anything else leaves the field as it was.
        if (!v || v->type != RegType::Binary || v->data.size() != 8) return;
        uint64_t bits = 0;
        // Builds the bits from the last byte down, undoing the writer's low-byte-first layout.
        for (int i = 7; i >= 0; --i) bits = bits << 8 | v->data[static_cast<size_t>(i)];
        const double value = std::bit_cast<double>(bits);
        SystemTime st;
        // NaN, infinities and values DecodeDateTime rejects are ignored, so they never replace the
        // field.
        if (std::isfinite(value) && DecodeDateTime(value, st)) field = value;
    }
    void text(const wchar_t* name, std::wstring& field) {
        const auto v = registry_.readValue(key_, name);
        if (!v) return;
        if (auto s = v->asString()) field = std::move(*s);
    }

private:
    std::optional<uint32_t> dword(const wchar_t* name) {
        const auto v = registry_.readValue(key_, name);
        return v ? v->asDword() : std::nullopt;
    }

    Registry& registry_;
    // Holds a reference to the caller's key string, so the reader must not outlive it.
    const std::wstring& key_;
};

bool sameName(const std::wstring& a, const std::wstring& b) { return SameTextIgnoringCase(a, b); }

// The index of a value named "List<n>", if the name has that form.
std::optional<uint64_t> listIndex(const std::wstring& name) {
    // Takes one to nine decimal digits after the four-character prefix, which is compared ignoring
    // case; nine digits cannot overflow uint64_t. E.g. "List12" gives 12, while "List" and
    // "List1a" give nothing.
    constexpr size_t prefix = 4;
    if (name.size() <= prefix || name.size() > prefix + 9 ||
        !sameName(name.substr(0, prefix), kListKey))
        return std::nullopt;
    uint64_t n = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(name[i] - L'0');
    }
    return n;
}

// Appends the texts of the list key. Registries enumerate in different
// orders (Wine sorts by name, so List10 would come before List2): values
// named as the store names them are taken by their index, any others after
// them in the order the registry gives.
void readList(Registry& registry, const std::wstring& key, std::vector<std::wstring>& list) {
    const std::wstring listKey = key + L"\\" + kListKey;
    if (!registry.keyExists(listKey)) return;
    std::vector<std::wstring> names = registry.valueNames(listKey);
    // The sort is stable: indexed names come first in numeric order (List2 before List10), then
    // the others in their enumerated order.
    std::stable_sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        const auto ia = listIndex(a), ib = listIndex(b);
        if (ia && ib) return *ia < *ib;
        return ia.has_value() && !ib.has_value();
    });
    for (const std::wstring& name : names) {
        const auto v = registry.readValue(listKey, name);
        // Values that are gone or are not strings are skipped, so the list can end up shorter than
        // the list of names.
        if (!v) continue;
        if (auto s = v->asString()) list.push_back(std::move(*s));
    }
}

// ---- Writing ---------------------------------------------------------------

using ValueList = std::vector<std::pair<std::wstring, RegValue>>;

class ValueWriter {
public:
    ValueList values;

    void tri(const wchar_t* name, TCheckBoxState field) {
        add(name, RegValue::dword(static_cast<uint32_t>(field)));
    }
    void boolean(const wchar_t* name, bool field) { add(name, RegValue::dword(field ? 1 : 0)); }
    void integer(const wchar_t* name, int32_t field) {
        add(name, RegValue::dword(static_cast<uint32_t>(field)));
    }
    void cardinal(const wchar_t* name, uint32_t field) { add(name, RegValue::dword(field)); }
    template <typename T>
    void code(const wchar_t* name, T field, std::span<const CodeEntry>, T) {
        // The list and fallback are unused when writing: any code is stored as it is, and it is
        // checked only on reading.
        add(name, RegValue::dword(static_cast<uint32_t>(field)));
    }
    void date(const wchar_t* name, TDateTime field) {
        const uint64_t bits = std::bit_cast<uint64_t>(field);
        uint8_t bytes[8];
        // Low byte first, the order the reader reverses.
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        add(name, RegValue::binary(bytes, sizeof bytes));
    }
    void text(const wchar_t* name, const std::wstring& field) {
        add(name, RegValue::string(field));
    }

private:
    void add(const wchar_t* name, RegValue value) { values.emplace_back(name, std::move(value)); }
};

// Compares ignoring case, so a value whose name differs from a listed one only in case is kept.
bool listed(const ValueList& values, const std::wstring& name) {
    return std::any_of(values.begin(), values.end(),
                       [&](const auto& v) { return sameName(v.first, name); });
}

bool writeValues(Registry& registry, const std::wstring& key, const ValueList& values) {
    // Stops at the first failed write; values already written stay, and the caller removes
    // nothing.
    if (registry.createKey(key) != err::kSuccess) return false;
    for (const auto& [name, value] : values)
        if (registry.writeValue(key, name, value) != err::kSuccess) return false;
    return true;
}

// Removes what the last write did not list. Failures here leave extra values
// behind, never missing ones, so they are not reported.
void removeUnlisted(Registry& registry, const std::wstring& key, const ValueList& values,
                    const wchar_t* keptSubKey) {
    // Deletion results are not checked; every subkey except keptSubKey is deleted with its whole
    // tree.
    for (const std::wstring& name : registry.valueNames(key))
        if (!listed(values, name)) registry.deleteValue(key, name);
    for (const std::wstring& sub : registry.subKeyNames(key))
        if (!keptSubKey || !sameName(sub, keptSubKey)) registry.deleteTree(key + L"\\" + sub);
}

bool writeRecordKey(Registry& registry, const std::wstring& key, const ValueList& values,
                    const std::vector<std::wstring>* list) {
    if (!writeValues(registry, key, values)) return false;
    ValueList entries;
    const std::wstring listKey = key + L"\\" + kListKey;
    // Entries are named by position from List0 upward, so the list's order survives the write.
    if (list) {
        for (size_t i = 0; i < list->size(); ++i)
            entries.emplace_back(kListKey + std::to_wstring(i), RegValue::string((*list)[i]));
        if (!writeValues(registry, listKey, entries)) return false;
    }
    // Removal runs only after every write succeeded, so a failed save never deletes old values;
    // with no list, the List subkey is removed along with the other subkeys.
    removeUnlisted(registry, key, values, list ? kListKey : nullptr);
    // Drops indexes left over from a longer earlier list, e.g. List3 and List4 after a list of
    // three.
    if (list) removeUnlisted(registry, listKey, entries, nullptr);
    return true;
}

}  // namespace

void ReadSettingsKey(Registry& registry, const std::wstring& key, TSettings& settings) {
    // A missing key leaves every field as it was, so values set before the call remain.
    if (!registry.keyExists(key)) return;
    ValueReader reader(registry, key);
    visitSettings(settings, reader);
}

void ReadFolderKey(Registry& registry, const std::wstring& key, TFO& fo) {
    if (!registry.keyExists(key)) return;
    ValueReader reader(registry, key);
    visitFolder(fo, reader);
    // Appends to the name list rather than replacing it, so entries already in it stay at the
    // front.
    readList(registry, key, fo.F_Filter.F_NameList);
}

void ReadFileKey(Registry& registry, const std::wstring& key, TFI& fi) {
    if (!registry.keyExists(key)) return;
    ValueReader reader(registry, key);
    visitFile(fi, reader);
    readList(registry, key, fi.F_Filter.F_NameList);
}

bool WriteSettingsKey(Registry& registry, const std::wstring& key, const TSettings& settings) {
    ValueWriter writer;
    visitSettings(settings, writer);
    // Settings have no name list, so any List subkey under the settings key is deleted.
    return writeRecordKey(registry, key, writer.values, nullptr);
}

bool WriteFolderKey(Registry& registry, const std::wstring& key, const TFO& fo) {
    ValueWriter writer;
    visitFolder(fo, writer);
    return writeRecordKey(registry, key, writer.values, &fo.F_Filter.F_NameList);
}

bool WriteFileKey(Registry& registry, const std::wstring& key, const TFI& fi) {
    ValueWriter writer;
    visitFile(fi, writer);
    return writeRecordKey(registry, key, writer.values, &fi.F_Filter.F_NameList);
}

void MigrateConfig(Registry& registry, const ConfigKeys& keys) {
    // Deletes the legacy key with its whole tree, then stamps the root key with kConfigVersion;
    // neither result is passed back to the caller.
    if (registry.keyExists(keys.legacy)) registry.deleteTree(keys.legacy);
    registry.writeValue(keys.root, L"Version", RegValue::string(kConfigVersion));
}

}  // namespace korv
