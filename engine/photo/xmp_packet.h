// The XMP packet of a photo: its source text, parsed on first use into
// schemas and properties, updated under the update-if-exists policy, and
// written out again as RDF/XML when it changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sys/xml_reader.h"

namespace korv {

namespace xmpns {
inline const std::wstring kRdf = L"http://www.w3.org/1999/02/22-rdf-syntax-ns#";
inline const std::wstring kXml = L"http://www.w3.org/XML/1998/namespace";
inline const std::wstring kMeta = L"adobe:ns:meta/";
inline const std::wstring kExif = L"http://ns.adobe.com/exif/1.0/";
inline const std::wstring kTiff = L"http://ns.adobe.com/tiff/1.0/";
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
    bool hasSource() const { return hasSource_; }
    bool parsed() const { return parsed_; }
    bool changed() const { return changed_; }

    // Parses the source text once; "XMP packet is not valid" when it is not
    // RDF/XML (or when no reader is at hand).
    void ensureParsed(XmlReader* reader);

    // Sets a property to a simple value when the schema and the property
    // exist; true when something changed.
    bool updateIfExists(const std::wstring& ns, const std::wstring& name,
                        const std::wstring& value);
    const TXMPProperty* find(const std::wstring& ns, const std::wstring& name) const;

    // No schema to write (and, while unparsed, no source either).
    bool empty() const;
    // The text to store: the source as it was while unparsed; the source with
    // nulls turned into spaces and a trailing space while unchanged; newly
    // serialised RDF/XML after a change.
    std::string text() const;
    std::string serialize() const;

    const std::vector<TXMPSchema>& schemas() const { return schemas_; }

private:
    std::string source_;
    bool hasSource_ = false;
    bool parsed_ = false;
    bool changed_ = false;
    std::wstring about_;
    std::vector<TXMPSchema> schemas_;
};

}  // namespace korv
