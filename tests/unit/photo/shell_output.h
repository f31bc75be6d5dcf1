// What an outside tool prints (exiftool, heif-convert, ...), for the tests
// that let those tools judge the photo store's output. Native build only.
#pragma once

#ifndef _WIN32

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace korv::test {

inline std::string Shell(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

}  // namespace korv::test

#endif
