/*
 * Splits an item's full path into name and folder parts by text alone. NameStart finds the last
 * backslash, slash or drive colon, and FileNameOf and FileFolderOf slice the same view at that
 * point, so neither copies. ContainingFolder takes the root from DrivePart, walks the elements
 * after it and drops the last one, which has the effect of appending "..".
 */
#include "report/report_paths.h"

#include <vector>

#include "core/path_parts.h"

namespace korv {

namespace {
bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t NameStart(std::wstring_view path) {
    // The colon is included so that a drive-relative "C:a.txt" gives the name "a.txt" and the
    // folder "C:".
    const size_t last = path.find_last_of(L"\\/:");
    return last == std::wstring_view::npos ? 0 : last + 1;
}
}  // namespace

std::wstring_view FileNameOf(std::wstring_view path) { return path.substr(NameStart(path)); }

std::wstring_view FileFolderOf(std::wstring_view path) {
    size_t end = NameStart(path);
    while (end > 0 && IsDelimiter(path[end - 1])) --end;
    return path.substr(0, end);
}

std::wstring WithoutTrailingDelimiter(const std::wstring& path) {
    size_t end = path.size();
    while (end > 0 && IsDelimiter(path[end - 1])) --end;
    return path.substr(0, end);
}

std::wstring LastElement(const std::wstring& path) {
    return NamePart(WithoutTrailingDelimiter(path));
}

std::wstring ContainingFolder(const std::wstring& path) {
    const std::wstring root = DrivePart(path);
    std::vector<std::wstring> elements;
    std::wstring element;
    auto take = [&] {
        // ".." removes the element before it but never goes above the root: with nothing collected
        // it is ignored.
        if (element == L"..") {
            if (!elements.empty()) elements.pop_back();
        } else if (!element.empty() && element != L".") {
            elements.push_back(element);
        }
        element.clear();
    };
    for (size_t i = root.size(); i < path.size(); ++i) {
        if (IsDelimiter(path[i]))
            take();
        else
            element += path[i];
    }
    take();
    // For "C:\a.txt" the elements are ["a.txt"]; popping leaves none, so only the root is
    // returned.
    if (!elements.empty()) elements.pop_back();  // the appended ".."

    std::wstring out = root;
    for (const std::wstring& e : elements) {
        // A delimiter goes before every element except the first one of a path with no root, so a
        // relative path gains no leading backslash.
        if (!out.empty() || !root.empty()) out += L'\\';
        out += e;
    }
    return out;
}

}  // namespace korv
