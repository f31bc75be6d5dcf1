// Writes the seed corpus of the language file fuzz target: the sample file
// as shipped (UTF-8 with its mark), as UTF-16 and without a mark, and a few
// small files in the shapes the parser tells apart.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/text_codec.h"

using namespace korv;

namespace {

void save(const std::filesystem::path& file, const std::vector<uint8_t>& b) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> utf16(const std::wstring& text) {
    std::vector<uint8_t> out{0xFF, 0xFE};
    const std::vector<uint8_t> body = EncodeUtf16Le(text);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> sample{std::istreambuf_iterator<char>(in), {}};
    if (sample.empty()) return 1;
    const std::filesystem::path dir = argv[2];
    std::filesystem::create_directories(dir);

    save(dir / "sample_utf8.ini", sample);
    const std::wstring text = DecodeText(sample);
    save(dir / "sample_utf16.ini", utf16(text));
    save(dir / "sample_ansi.ini", EncodeUtf8(text));  // no mark: read as the ANSI page

    save(dir / "shapes.ini",
         bytesOf("; comment\r\nBefore=any section\r\n[ misc ]\r\nMSG_GLListItem = \"quoted\"\r\n"
                 "msg_gllistitem=second value is ignored\n[Other\nMSG_GLLogEnd=elsewhere\r"
                 "[MISC]\nMSG_GLLaunchHint='One*|**|*Two*|*'\nno equals sign\n=no key\n"
                 "MSG_GLSimulation=\xe9t\xe9\n"));
    save(dir / "shapes_utf16.ini",
         utf16(L"[Misc]\r\nMSG_GLLogStart=\x65e5\x672c*|*\xd83d\xde00\r\nMSG_GLLogEnd=\"\r\n"));
    return 0;
}
