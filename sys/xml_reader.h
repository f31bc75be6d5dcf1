// A namespace-aware XML reader that builds a small element tree. Used for the
// XMP packets of photos. Implementations refuse document type declarations
// (so no external entities and no entity expansion) and limit nesting depth.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korv {

struct XmlAttribute {
    std::wstring namespaceUri, prefix, localName, value;
};

struct XmlElement {
    std::wstring namespaceUri, prefix, localName;
    // Attributes other than namespace declarations.
    std::vector<XmlAttribute> attributes;
    // Character data directly inside this element, concatenated.
    std::wstring text;
    std::vector<std::unique_ptr<XmlElement>> children;

    const XmlAttribute* findAttribute(const std::wstring& ns, const std::wstring& name) const {
        for (const auto& a : attributes)
            if (a.namespaceUri == ns && a.localName == name) return &a;
        return nullptr;
    }
};

class XmlReader {
public:
    // Deepest element nesting accepted; deeper documents are refused.
    static constexpr int kMaxDepth = 64;

    virtual ~XmlReader() = default;
    // Parses a whole document (UTF-8, or UTF-16 with a byte order mark) into
    // `root` (the document element). False for anything that is not
    // well-formed, holds a document type declaration or nests too deeply.
    virtual bool parse(const char* data, size_t size, XmlElement& root) = 0;
};

// The platform's reader: XmlLite on Windows, expat elsewhere.
std::unique_ptr<XmlReader> NewPlatformXmlReader();

}  // namespace korv
