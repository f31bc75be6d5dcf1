#include "engine/photo/xmp_packet.h"

#include <algorithm>

#include "engine/photo/byte_order.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

bool isRdf(const XmlElement& e, const wchar_t* name) {
    return e.namespaceUri == xmpns::kRdf && e.localName == name;
}

const XmlElement* findRdf(const XmlElement& e) {
    if (isRdf(e, L"RDF")) return &e;
    for (const auto& c : e.children)
        if (const XmlElement* r = findRdf(*c)) return r;
    return nullptr;
}

TXMPProperty parseProperty(const XmlElement& e);

// Fields of a struct: the attributes (other than RDF's own and xml:*) and the
// child elements of an rdf:Description or an rdf:parseType="Resource" element.
void parseFields(const XmlElement& e, std::vector<TXMPProperty>& out) {
    for (const auto& a : e.attributes) {
        if (a.namespaceUri.empty() || a.namespaceUri == xmpns::kRdf ||
            a.namespaceUri == xmpns::kXml)
            continue;
        TXMPProperty p;
        p.namespaceUri = a.namespaceUri;
        p.prefix = a.prefix;
        p.name = a.localName;
        p.value = a.value;
        out.push_back(std::move(p));
    }
    for (const auto& c : e.children)
        if (!c->namespaceUri.empty() && c->namespaceUri != xmpns::kRdf)
            out.push_back(parseProperty(*c));
}

// The value of an element: array, struct or simple text.
void parseValue(const XmlElement& e, TXMPProperty& p) {
    if (const XmlAttribute* res = e.findAttribute(xmpns::kRdf, L"resource")) {
        p.value = res->value;
        return;
    }
    for (const auto& c : e.children) {
        const bool alt = isRdf(*c, L"Alt"), bag = isRdf(*c, L"Bag"), seq = isRdf(*c, L"Seq");
        if (alt || bag || seq) {
            p.kind = alt ? TXMPProperty::Alt : bag ? TXMPProperty::Bag : TXMPProperty::Seq;
            for (const auto& li : c->children) {
                if (!isRdf(*li, L"li")) continue;
                TXMPProperty item;
                if (const XmlAttribute* lang = li->findAttribute(xmpns::kXml, L"lang"))
                    item.lang = lang->value;
                parseValue(*li, item);
                p.children.push_back(std::move(item));
            }
            return;
        }
        if (isRdf(*c, L"Description")) {
            p.kind = TXMPProperty::Struct;
            parseFields(*c, p.children);
            return;
        }
    }
    const XmlAttribute* parseType = e.findAttribute(xmpns::kRdf, L"parseType");
    bool hasFields = parseType && parseType->value == L"Resource";
    for (const auto& c : e.children)
        if (c->namespaceUri != xmpns::kRdf) hasFields = true;
    if (hasFields) {
        p.kind = TXMPProperty::Struct;
        parseFields(e, p.children);
        return;
    }
    p.value = e.text;
}

TXMPProperty parseProperty(const XmlElement& e) {
    TXMPProperty p;
    p.namespaceUri = e.namespaceUri;
    p.prefix = e.prefix;
    p.name = e.localName;
    parseValue(e, p);
    return p;
}

}  // namespace

void TXMPPacket::setSource(const uint8_t* data, size_t size) {
    clear();
    source_.assign(reinterpret_cast<const char*>(data), size);
    hasSource_ = true;
}

void TXMPPacket::setSource(std::string text) {
    clear();
    source_ = std::move(text);
    hasSource_ = true;
}

void TXMPPacket::ensureParsed(XmlReader* reader) {
    if (parsed_) return;
    if (!hasSource_) {
        parsed_ = true;
        return;
    }
    if (!reader) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    std::string text = source_;
    for (char& c : text)
        if (c == '\0') c = ' ';
    XmlElement root;
    if (!reader->parse(text.data(), text.size(), root))
        ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    const XmlElement* rdf = findRdf(root);
    if (!rdf) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    std::vector<TXMPSchema> schemas;
    for (const auto& d : rdf->children) {
        if (!isRdf(*d, L"Description")) continue;
        std::vector<TXMPProperty> props;
        parseFields(*d, props);
        for (auto& p : props) {
            TXMPSchema* schema = nullptr;
            for (auto& s : schemas)
                if (s.namespaceUri == p.namespaceUri) schema = &s;
            if (!schema) {
                schemas.push_back(TXMPSchema{p.namespaceUri, p.prefix, {}});
                schema = &schemas.back();
            }
            schema->properties.push_back(std::move(p));
        }
    }
    schemas_ = std::move(schemas);
    parsed_ = true;
}

const TXMPProperty* TXMPPacket::find(const std::wstring& ns, const std::wstring& name) const {
    for (const auto& s : schemas_) {
        if (s.namespaceUri != ns) continue;
        for (const auto& p : s.properties)
            if (p.name == name) return &p;
    }
    return nullptr;
}

void TXMPPacket::ensureScanned() {
    if (scanned_) return;
    if (!ScanXmpValues(source_, sites_)) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    scanned_ = true;
}

bool TXMPPacket::setDateIfExists(const std::string& ns, const std::string& name, TDateTime value) {
    if (!hasSource_) return false;
    ensureScanned();
    bool changed = false;
    for (const auto& site : sites_) {
        if (site.ns != ns || site.name != name) continue;
        const std::string_view old(source_.data() + site.offset, site.length);
        std::string text = XmpDateTextLike(old, value);
        auto same = std::find_if(edits_.begin(), edits_.end(),
                                 [&](const XmpTextEdit& e) { return e.offset == site.offset; });
        if (same != edits_.end()) edits_.erase(same);
        if (text == old) continue;
        edits_.push_back(XmpTextEdit{site.offset, site.length, std::move(text)});
        changed = true;
    }
    return changed;
}

std::string TXMPPacket::text() const {
    if (edits_.empty()) return source_;
    return ApplyXmpEdits(source_, edits_);
}

}  // namespace korv
