// XmlReader on expat. Names arrive as "uri\x01local\x01prefix" triplets.
#include <expat.h>

#include <cstring>

#include "sys/xml_reader.h"

namespace korv {
namespace {

// Separator given to XML_ParserCreateNS; expat joins the namespace URI, local name and prefix of
// each name with it.
constexpr char kSep = '\x01';

// Decodes expat's UTF-8 one sequence at a time, with the lead byte giving the length; on a 16-bit
// wchar_t, code points from U+10000 become a surrogate pair, e.g. U+1F600 gives 0xD83D 0xDE00.
std::wstring fromUtf8(const char* s, size_t n) {
    std::wstring out;
    out.reserve(n);
    size_t i = 0;
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else {
            cp = c & 0x07;
            len = 4;
        }
        if (i + len > n) break;  // expat hands over valid UTF-8 only
        for (size_t k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if constexpr (sizeof(wchar_t) == 2) {
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out += static_cast<wchar_t>(0xD800 + (cp >> 10));
                out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
            } else {
                out += static_cast<wchar_t>(cp);
            }
        } else {
            out += static_cast<wchar_t>(cp);
        }
        i += len;
    }
    return out;
}

// No separator means a name outside any namespace, so only local is set. One separator gives uri
// and local, and two also give the prefix, e.g. "urn:a\x01item\x01p" gives "urn:a", "item", "p".
// All three outputs are overwritten in every case.
void splitName(const char* name, std::wstring& ns, std::wstring& local, std::wstring& prefix) {
    const char* first = std::strchr(name, kSep);
    if (!first) {
        ns.clear();
        prefix.clear();
        local = fromUtf8(name, std::strlen(name));
        return;
    }
    ns = fromUtf8(name, static_cast<size_t>(first - name));
    const char* second = std::strchr(first + 1, kSep);
    if (second) {
        local = fromUtf8(first + 1, static_cast<size_t>(second - first - 1));
        prefix = fromUtf8(second + 1, std::strlen(second + 1));
    } else {
        local = fromUtf8(first + 1, std::strlen(first + 1));
        prefix.clear();
    }
}

// Shared by the handlers through expat's user data. stack holds non-owning pointers to the open
// elements, innermost last. The pointers stay valid as a children vector grows, because it holds
// unique_ptrs and moving them leaves the elements in place.
struct ParseState {
    XML_Parser parser = nullptr;
    XmlElement* root = nullptr;
    std::vector<XmlElement*> stack;
    bool refused = false;
    bool rootSeen = false;

    // Stops expat without the option to resume, so the pending XML_Parse returns an error status.
    void refuse() {
        refused = true;
        XML_StopParser(parser, XML_FALSE);
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attrs) {
    auto* st = static_cast<ParseState*>(data);
    if (st->refused) return;
    XmlElement* el;
    if (st->stack.empty()) {
        // The first top-level element fills the caller's root; a second one is refused.
        if (st->rootSeen) return st->refuse();
        st->rootSeen = true;
        el = st->root;
    } else {
        // Stack size is the depth of the parent, so a start tag with kMaxDepth open ancestors is
        // refused.
        if (static_cast<int>(st->stack.size()) >= XmlReader::kMaxDepth) return st->refuse();
        st->stack.back()->children.push_back(std::make_unique<XmlElement>());
        el = st->stack.back()->children.back().get();
    }
    splitName(name, el->namespaceUri, el->localName, el->prefix);
    // attrs is a null-terminated list of name, value pairs.
    for (int i = 0; attrs[i]; i += 2) {
        XmlAttribute a;
        splitName(attrs[i], a.namespaceUri, a.localName, a.prefix);
        a.value = fromUtf8(attrs[i + 1], std::strlen(attrs[i + 1]));
        el->attributes.push_back(std::move(a));
    }
    st->stack.push_back(el);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* st = static_cast<ParseState*>(data);
    if (!st->refused && !st->stack.empty()) st->stack.pop_back();
}

// Expat may split one run of text over several calls, so the pieces are appended; text on both
// sides of a child element ends up in the same parent string.
void XMLCALL onText(void* data, const XML_Char* s, int len) {
    auto* st = static_cast<ParseState*>(data);
    if (!st->refused && !st->stack.empty() && len > 0)
        st->stack.back()->text += fromUtf8(s, static_cast<size_t>(len));
}

// Any DOCTYPE stops the parse, so no DTD is processed; entity declarations are refused the same
// way.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ParseState*>(data)->refuse();
}

void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<ParseState*>(data)->refuse();
}

class ExpatXmlReader final : public XmlReader {
public:
    bool parse(const char* data, size_t size, XmlElement& root) override {
        // Cleared so that nothing from an earlier use remains; after a failed parse the root may
        // hold a partly built tree.
        root = XmlElement{};
        XML_Parser p = XML_ParserCreateNS(nullptr, kSep);
        if (!p) return false;
        ParseState st;
        st.parser = p;
        st.root = &root;
        // Triplet mode makes expat add the prefix as the third part that splitName reads.
        XML_SetReturnNSTriplet(p, 1);
        XML_SetUserData(p, &st);
        XML_SetElementHandler(p, onStart, onEnd);
        XML_SetCharacterDataHandler(p, onText);
        XML_SetStartDoctypeDeclHandler(p, onDoctype);
        XML_SetEntityDeclHandler(p, onEntityDecl);
        XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
        bool ok = true;
        // Feed in slices: XML_Parse takes an int length.
        constexpr size_t kSlice = 1 << 20;
        size_t at = 0;
        do {
            // E.g. a size of 2,500,000 goes in as 1,048,576, then 1,048,576, then 402,848 bytes,
            // and only the last slice is flagged final.
            const size_t n = size - at < kSlice ? size - at : kSlice;
            const bool last = at + n == size;
            if (XML_Parse(p, data + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) !=
                XML_STATUS_OK) {
                ok = false;
                break;
            }
            at += n;
        } while (at < size);
        // Empty input always fails, whatever the single zero-length final call returned.
        if (size == 0) ok = false;
        XML_ParserFree(p);
        // Success needs expat's OK status, no refusal, and a root element that was started.
        return ok && !st.refused && st.rootSeen;
    }
};

}  // namespace

std::unique_ptr<XmlReader> NewPlatformXmlReader() { return std::make_unique<ExpatXmlReader>(); }

}  // namespace korv
