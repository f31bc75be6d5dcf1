// A language file of arbitrary bytes: decoding, parsing and reading the
// messages never crash, hang or leak, and what comes out keeps the rules the
// program relies on.
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/catalogue.h"
#include "lang/messages.h"
#include "sys/text_codec.h"

namespace {

using namespace korv;

void check(bool condition) {
    if (!condition) std::abort();
}

std::vector<uint8_t> withMark(std::vector<uint8_t> mark, const std::vector<uint8_t>& body) {
    mark.insert(mark.end(), body.begin(), body.end());
    return mark;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::wstring text = DecodeText(bytes);

    // Saved again with either byte-order mark, the text reads back unchanged.
    check(DecodeText(withMark({0xFF, 0xFE}, EncodeUtf16Le(text))) == text);
    check(DecodeText(withMark({0xEF, 0xBB, 0xBF}, EncodeUtf8(text))) == text);

    const Catalogue catalogue = Catalogue::parse(text);
    const TMessages messages = ResolveMessages(&catalogue);
    for (size_t i = 0; i < kKeyedMessageCount; ++i) {
        const KeyedMessage& m = kKeyedMessages[i];
        const std::wstring raw = catalogue.readString(L"MISC", m.key, L"");
        // A value is one line: breaks come from "*|*" only, and none is left.
        check(raw.find_first_of(L"\r\n") == std::wstring::npos);
        const std::wstring& resolved = messages.*(m.text);
        check(resolved.find(L"*|*") == std::wstring::npos);
        const bool missing = !catalogue.hasKey(L"misc", m.key);
        if (m.defaultWhenMissing && missing) {
            check(resolved == m.defaultText);
        } else {
            check(resolved == ReadMessage(&catalogue, m.defaultText, m.key));
            check(!missing || resolved.empty());
        }
    }
    for (const ExtensionMessage& m : kExtensionMessages)
        (void)ReadMessage(&catalogue, m.defaultText, m.key);
    return 0;
}
