// The XMP packet of a photo: its source text, edited in place under the
// update-if-exists policy, and parsed into schemas and properties on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/datetime.h"
#include "engine/photo/xmp_text.h"
#include "sys/xml_reader.h"

namespace korv {

namespace xmpns {
inline const std::wstring kRdf = L"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline const std::wstring kXml = L"http://www.w3.org/XML/1998/namespace";
inline const std::wstring kMeta = L"adobe:ns:meta/";
inline const std::wstring kExif = L"http://ns.adobe.com/exif/1.0/";
inline const std::wstring kTiff = L"http://ns.adobe.com/tiff/1.0/";
inline constexpr char kExifUtf8[] = "http://ns.adobe.com/exif/1.0/";
inline constexpr char kTiffUtf8[] = "http://ns.adobe.com/tiff/1.0/";
}  // namespace xmpns

// The identifier that starts the XMP segment of a JPEG file (29 bytes with
// its null).
inline constexpr char kXmpSegmentId[] = "http://ns.adobe.com/xap/1.0/";
inline constexpr size_t kXmpSegmentIdSize = sizeof(kXmpSegmentId);  // 29

struct TXMPProperty {
    enum Kind { Simple, Struct, Alt, Bag, Seq };
    std::wstring namespaceUri, prefix, name;
    Kind kind = Simple;
    std::wstring value;                  // Simple
    std::wstring lang;                   // xml:lang of an rdf:Alt item
    std::vector<TXMPProperty> children;  // fields of a Struct, items of an array
};

struct TXMPSchema {
    std::wstring namespaceUri, prefix;
    std::vector<TXMPProperty> properties;
};

class TXMPPacket {
public:
    void clear() { *this = TXMPPacket{}; }
    // The packet text as found in the file (after the segment identifier).
    void setSource(const uint8_t* data, size_t size);
    void setSource(std::string text);
    bool hasSource() const { return hasSource_; }
    const std::string& sourceText() const { return source_; }
    size_t sourceSize() const { return source_.size(); }
    bool parsed() const { return parsed_; }
    bool changed() const { return !edits_.empty(); }

    // Parses the source text once into schemas and properties (for reading
    // values); "XMP packet is not valid" when it is not RDF/XML (or when no
    // reader is at hand).
    void ensureParsed(XmlReader* reader);
    const TXMPProperty* find(const std::wstring& ns, const std::wstring& name) const;
    const std::vector<TXMPSchema>& schemas() const { return schemas_; }

    // Sets every simple value of the top-level property `ns`/`name` to the
    // XMP date text of `value`, in the shape (fraction, time zone) the value
    // had. A packet without the property is left alone. True when a value
    // changed. "XMP packet is not valid" when the text cannot be scanned.
    bool setDateIfExists(const std::string& ns, const std::string& name, TDateTime value);

    // No packet at all.
    bool empty() const { return !hasSource_; }
    // The text to store: the source byte for byte, with the changed values
    // edited in place (the padding absorbing a change of length).
    std::string text() const;

private:
    void ensureScanned();

    std::string source_;
    bool hasSource_ = false;
    bool parsed_ = false;
    bool scanned_ = false;
    std::vector<XmpValueSite> sites_;
    std::vector<XmpTextEdit> edits_;
    std::vector<TXMPSchema> schemas_;
};

}  // namespace korv
