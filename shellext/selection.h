// The shell's selection: the CF_HDROP file list of a data object, and the
// hand-over string that passes it on to korvapp.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <optional>
#include <string>
#include <vector>

namespace korv::ext {

// The number of paths in the data object's file list; nothing when it has no
// CF_HDROP list in global memory.
std::optional<UINT> CountSelection(IDataObject* data);

// Every path of the file list, in the data object's order, each read whole
// (its length is asked first, so no path is cut); nothing when there is no
// list.
std::optional<std::vector<std::wstring>> ReadSelection(IDataObject* data);

// "<verb>|", then each path followed by "|": 1|C:\t.txt|C:\a.txt|. For verb 1
// the first path is the picked item.
std::wstring BuildHandOver(int verb, const std::vector<std::wstring>& paths);

}  // namespace korv::ext
