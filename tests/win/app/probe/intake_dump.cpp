/*
 * Turns what the intake derived, the TEnv fields and the attributes and dates of the TFI and TFO
 * records, into one "key=value\n" line per value in a fixed order. Lines accumulates the text,
 * attributes writes the same nine keys for either record under an FI. or FO. prefix, and dateText
 * renders each date. With keys and order fixed, two reports of the same intake hold the same
 * lines.
 */
#include "intake_dump.h"

#include <cstdio>

#include "core/datetime.h"
#include "core/fixed_dates.h"

namespace korv::probe {

namespace {

// A value equal to StartTime() becomes "start", one DecodeDateTime rejects becomes "invalid",
// others e.g. "2015-08-13 13:34:56.250".
std::wstring dateText(TDateTime value) {
    if (value == StartTime()) return L"start";
    SystemTime st;
    if (!DecodeDateTime(value, st)) return L"invalid";
    // A four-digit year gives 23 characters plus the terminator, well inside 40.
    wchar_t text[40];
    std::swprintf(text, 40, L"%04d-%02d-%02d %02d:%02d:%02d.%03d", st.year, st.month, st.day,
                  st.hour, st.minute, st.second, st.milliseconds);
    return text;
}

class Lines {
public:
    // Values are not escaped; a line break inside one would split its line.
    void add(const std::wstring& key, const std::wstring& value) {
        text_ += key + L"=" + value + L"\n";
    }
    // Integer and flag fields go through this overload as decimal text.
    void add(const std::wstring& key, long long value) { add(key, std::to_wstring(value)); }
    void date(const std::wstring& key, TDateTime value) { add(key, dateText(value)); }
    const std::wstring& text() const { return text_; }

private:
    std::wstring text_;
};

// A template so TFI and TFO, whose attribute and date fields share names, are written by one
// function.
template <class Record>
void attributes(Lines& lines, const std::wstring& prefix, const Record& r) {
    lines.add(prefix + L"ReadOnly", r.F_ReadOnly);
    lines.add(prefix + L"Archive", r.F_Archive);
    lines.add(prefix + L"System", r.F_System);
    lines.add(prefix + L"Hidden", r.F_Hidden);
    lines.add(prefix + L"Compress", r.F_Compress);
    lines.add(prefix + L"Index", r.F_Index);
    lines.date(prefix + L"CreatedValue", r.F_CreatedValue);
    lines.date(prefix + L"ModifiedValue", r.F_ModifiedValue);
    lines.date(prefix + L"AccessedValue", r.F_AccessedValue);
}

}  // namespace

std::wstring DumpIntake(const TEnv& env, const TFI& fi, const TFO& fo) {
    Lines lines;
    lines.add(L"IntWMCopyData", env.F_IntWMCopyData);
    lines.add(L"IntVerb", env.F_IntVerb);
    lines.add(L"IntPicked", env.F_IntPicked);
    // The count comes first, then IntItem0 to IntItem(count-1) in hand-over order.
    lines.add(L"IntItems", static_cast<long long>(env.F_IntItems.size()));
    for (size_t i = 0; i < env.F_IntItems.size(); ++i)
        lines.add(L"IntItem" + std::to_wstring(i), env.F_IntItems[i]);
    lines.add(L"IntNTFS", env.F_IntNTFS);
    lines.add(L"IntFINum", env.F_IntFINum);
    lines.add(L"IntFONum", env.F_IntFONum);
    lines.add(L"IntFIRoot", env.F_IntFIRoot);
    lines.add(L"IntFORoot", env.F_IntFORoot);
    lines.add(L"RunFISize", static_cast<long long>(env.F_RunFISize));
    lines.add(L"RunChanged", env.F_RunChanged);
    attributes(lines, L"FI.", fi);
    // The photo date is written for TFI only, after its shared attributes.
    lines.date(L"FI.PhotoValue", fi.F_PhotoValue);
    attributes(lines, L"FO.", fo);
    return lines.text();
}

}  // namespace korv::probe
