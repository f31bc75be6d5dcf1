// XmlReader on XmlLite, loaded at run time (xmllite.dll, CreateXmlReader).
// Document type declarations are prohibited; nesting is capped.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include "sys/xml_reader.h"
#include "sys/win32/handles.h"

namespace korv {
namespace {

using win32::Com;

using CreateXmlReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// The function-local static resolves CreateXmlReader once, on first use, with thread-safe
// initialisation. A failed load or lookup is cached as nullptr too, so parse then fails every time
// without trying again.
CreateXmlReaderFn loadCreateXmlReader() {
    static CreateXmlReaderFn fn = [] {
        HMODULE dll = LoadLibraryW(L"xmllite.dll");
        return dll ? reinterpret_cast<CreateXmlReaderFn>(
                         reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")))
                   : nullptr;
    }();
    return fn;
}

// A null pointer becomes an empty string. Otherwise exactly n characters are copied, so the source
// needs no terminator.
std::wstring str(const WCHAR* s, UINT n) { return s ? std::wstring(s, n) : std::wstring(); }

// XmlLite reports this namespace URI for xmlns and xmlns:prefix attributes, which is how
// declarations are told apart from ordinary attributes.
constexpr wchar_t kXmlnsUri[] = L"http://www.w3.org/2000/xmlns/";

class XmlLiteReader final : public XmlReader {
public:
    // root is cleared first. After a false return it may hold a partly built tree.
    bool parse(const char* data, size_t size, XmlElement& root) override {
        root = XmlElement{};
        CreateXmlReaderFn create = loadCreateXmlReader();
        // Empty input is refused, and the size must fit the UINT that SHCreateMemStream takes.
        if (!create || size == 0 || size > 0x7FFFFFFF) return false;
        Com<IXmlReader> reader;
        if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.put()), nullptr)))
            return false;
        Com<IStream> stream;
        *stream.put() = SHCreateMemStream(reinterpret_cast<const BYTE*>(data),
                                          static_cast<UINT>(size));
        if (!stream) return false;
        // With DTD processing prohibited, XmlLite itself fails on a document type declaration. The
        // DocumentType case below refuses one as well.
        if (FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
            FAILED(reader->SetInput(stream.get())))
            return false;

        // Holds the open elements that have content, from the root down; back() is where children
        // and text go. The pointers stay valid as children grow, because each child lives in its
        // own unique_ptr allocation and vector growth moves only the pointers.
        std::vector<XmlElement*> stack;
        bool rootSeen = false;
        XmlNodeType type;
        HRESULT hr;
        while ((hr = reader->Read(&type)) == S_OK) {
            switch (type) {
                case XmlNodeType_DocumentType: return false;
                case XmlNodeType_Element: {
                    XmlElement* el;
                    if (stack.empty()) {
                        // A second top-level element makes the document not well-formed, so it is
                        // refused.
                        if (rootSeen) return false;
                        rootSeen = true;
                        el = &root;
                    } else {
                        // stack.size() counts the open ancestors. With kMaxDepth 64, a child of an
                        // element at depth 64 would sit at depth 65 and is refused, so 64 levels,
                        // root included, are accepted.
                        if (static_cast<int>(stack.size()) >= kMaxDepth) return false;
                        stack.back()->children.push_back(std::make_unique<XmlElement>());
                        el = stack.back()->children.back().get();
                    }
                    if (!readName(reader.get(), el->namespaceUri, el->prefix, el->localName))
                        return false;
                    // Asked before moving to the attributes, since that moves the reader off the
                    // element node.
                    const BOOL empty = reader->IsEmptyElement();
                    for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK;
                         a = reader->MoveToNextAttribute()) {
                        XmlAttribute attr;
                        if (!readName(reader.get(), attr.namespaceUri, attr.prefix, attr.localName))
                            return false;
                        if (attr.namespaceUri == kXmlnsUri) continue;  // a namespace declaration
                        const WCHAR* v = nullptr;
                        UINT vn = 0;
                        if (FAILED(reader->GetValue(&v, &vn))) return false;
                        attr.value = str(v, vn);
                        el->attributes.push_back(std::move(attr));
                    }
                    // A self-closing element produces no EndElement node, so only elements with
                    // content are pushed and later popped.
                    if (!empty) stack.push_back(el);
                    break;
                }
                case XmlNodeType_EndElement:
                    if (!stack.empty()) stack.pop_back();
                    break;
                case XmlNodeType_Text:
                case XmlNodeType_CDATA:
                case XmlNodeType_Whitespace:
                    // Character data outside the root is dropped. Inside, it goes to the innermost
                    // open element only, so "<a>x<b/>y</a>" gives a the text "xy" and b none.
                    if (!stack.empty()) {
                        const WCHAR* v = nullptr;
                        UINT vn = 0;
                        if (FAILED(reader->GetValue(&v, &vn))) return false;
                        stack.back()->text += str(v, vn);
                    }
                    break;
                default: break;
            }
        }
        // Read returns S_FALSE at the end of input and an error HRESULT on malformed input.
        // Success also needs a root and every element closed.
        return hr == S_FALSE && rootSeen && stack.empty();
    }

private:
    // The strings XmlLite hands back belong to the reader and stay valid only until it moves on,
    // so each is copied at once.
    static bool readName(IXmlReader* r, std::wstring& ns, std::wstring& prefix,
                         std::wstring& local) {
        const WCHAR* s = nullptr;
        UINT n = 0;
        if (FAILED(r->GetNamespaceUri(&s, &n))) return false;
        ns = str(s, n);
        if (FAILED(r->GetPrefix(&s, &n))) return false;
        prefix = str(s, n);
        if (FAILED(r->GetLocalName(&s, &n))) return false;
        local = str(s, n);
        return true;
    }
};

}  // namespace

// Each call makes an independent reader; only the loaded CreateXmlReader pointer is shared.
std::unique_ptr<XmlReader> NewPlatformXmlReader() { return std::make_unique<XmlLiteReader>(); }

}  // namespace korv
