/*
 * Turns an XMP packet into schemas of properties and back into text. setSource stores the raw
 * bytes, and ensureParsed parses them once on demand with an XmlReader. It finds the first rdf:RDF
 * element, groups the properties of its rdf:Description children by namespace, and gives each
 * schema and nested field a prefix the writer can declare. find and updateIfExists work on those
 * top-level properties. text returns the stored bytes unless a value was changed, in which case
 * serialize writes a new packet from the schemas.
 */
#include "engine/photo/xmp_packet.h"

#include "engine/photo/byte_order.h"
#include "engine/photo/photo_error.h"

namespace korv {

namespace {

bool isRdf(const XmlElement& e, const wchar_t* name) {
    return e.namespaceUri == xmpns::kRdf && e.localName == name;
}

// Depth-first in document order, so the first rdf:RDF element found, the root included, is the one
// used.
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
        // A property needs a namespace URI, so unqualified attributes are skipped along with RDF's
        // own and xml:* ones.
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
    // Child elements without a namespace or in the RDF namespace are not fields.
    for (const auto& c : e.children)
        if (!c->namespaceUri.empty() && c->namespaceUri != xmpns::kRdf)
            out.push_back(parseProperty(*c));
}

// The value of an element: array, struct or simple text.
void parseValue(const XmlElement& e, TXMPProperty& p) {
    // An rdf:resource attribute makes the property a simple value holding that attribute's value,
    // whatever its children.
    if (const XmlAttribute* res = e.findAttribute(xmpns::kRdf, L"resource")) {
        p.value = res->value;
        return;
    }
    // The first child that is an RDF container or an rdf:Description decides the kind, and the
    // children after it are not looked at.
    for (const auto& c : e.children) {
        const bool alt = isRdf(*c, L"Alt"), bag = isRdf(*c, L"Bag"), seq = isRdf(*c, L"Seq");
        if (alt || bag || seq) {
            p.kind = alt ? TXMPProperty::Alt : bag ? TXMPProperty::Bag : TXMPProperty::Seq;
            for (const auto& li : c->children) {
                // Only rdf:li items count; each is parsed as a value of its own, so an item may
                // itself be an array or a struct.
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
    // With no container child, either rdf:parseType="Resource" or any child outside the RDF
    // namespace makes the element's own attributes and children its fields.
    bool hasFields = parseType && parseType->value == L"Resource";
    for (const auto& c : e.children)
        if (c->namespaceUri != xmpns::kRdf) hasFields = true;
    if (hasFields) {
        p.kind = TXMPProperty::Struct;
        parseFields(e, p.children);
        return;
    }
    // Otherwise the property is simple and its value is the element's text.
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

// Escapes the characters that matter in element text and in the double-quoted attribute values
// written below.
std::wstring escape(const std::wstring& s) {
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        switch (c) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

struct Writer {
    std::wstring out;
    // One tab per depth level, one newline per line.
    void line(int depth, const std::wstring& text) {
        out.append(static_cast<size_t>(depth), L'\t');
        out += text;
        out += L'\n';
    }
};

std::wstring qname(const TXMPProperty& p) { return p.prefix + L":" + p.name; }

void writeFields(Writer& w, int depth, const std::vector<TXMPProperty>& fields,
                 const std::wstring& outerNs);

void writeValue(Writer& w, int depth, const std::wstring& open, const std::wstring& close,
                const TXMPProperty& p) {
    switch (p.kind) {
        case TXMPProperty::Simple: w.line(depth, open + escape(p.value) + close); return;
        case TXMPProperty::Struct:
            w.line(depth, open);
            writeFields(w, depth + 1, p.children, L"");
            w.line(depth, close);
            return;
        default: {
            const wchar_t* kind = p.kind == TXMPProperty::Alt   ? L"Alt"
                                  : p.kind == TXMPProperty::Bag ? L"Bag"
                                                                : L"Seq";
            w.line(depth, open);
            w.line(depth + 1, std::wstring(L"<rdf:") + kind + L">");
            for (const auto& item : p.children) {
                std::wstring li = L"<rdf:li";
                // Items of an Alt always carry xml:lang, x-default when none was read; Bag and Seq
                // items carry it only when they have one, so an Alt item with no language is
                // written as <rdf:li xml:lang="x-default">.
                if (p.kind == TXMPProperty::Alt || !item.lang.empty())
                    li += L" xml:lang=\"" + escape(item.lang.empty() ? L"x-default" : item.lang) +
                          L"\"";
                writeValue(w, depth + 2, li + L">", L"</rdf:li>", item);
            }
            w.line(depth + 1, std::wstring(L"</rdf:") + kind + L">");
            w.line(depth, close);
            return;
        }
    }
}

// A nested rdf:Description declaring the namespaces of its fields.
void writeFields(Writer& w, int depth, const std::vector<TXMPProperty>& fields,
                 const std::wstring&) {
    // Each prefix is declared once, with the namespace URI of the first field that uses it.
    std::wstring open = L"<rdf:Description";
    std::vector<std::wstring> declared;
    for (const auto& f : fields) {
        bool seen = false;
        for (const auto& d : declared) seen = seen || d == f.prefix;
        if (seen) continue;
        declared.push_back(f.prefix);
        open += L" xmlns:" + f.prefix + L"=\"" + escape(f.namespaceUri) + L"\"";
    }
    w.line(depth, open + L">");
    for (const auto& f : fields)
        writeValue(w, depth + 1, L"<" + qname(f) + L">", L"</" + qname(f) + L">", f);
    w.line(depth, L"</rdf:Description>");
}

// Names the writer may use as prefixes: an empty, reserved or clashing
// prefix gets a generated one.
void assignPrefixes(std::vector<TXMPProperty>& props, const std::wstring& ns,
                    const std::wstring& prefix, int& counter) {
    for (auto& p : props) {
        // Properties in the schema's own namespace take the schema's prefix, so the one
        // declaration on the schema's rdf:Description covers them.
        if (p.namespaceUri == ns) {
            p.prefix = prefix;
        } else if (p.prefix.empty() || p.prefix == L"rdf" || p.prefix == L"x" ||
                   p.prefix == L"xml" || p.prefix.rfind(L"xml", 0) == 0) {
            // The counter is shared across the whole packet, so the generated prefixes ns1, ns2
            // and so on are distinct.
            p.prefix = L"ns" + std::to_wstring(++counter);
        }
        // Array items and struct fields get the same treatment.
        assignPrefixes(p.children, ns, prefix, counter);
    }
}

}  // namespace

void TXMPPacket::setSource(const uint8_t* data, size_t size) {
    clear();
    source_.assign(reinterpret_cast<const char*>(data), size);
    hasSource_ = true;
}

void TXMPPacket::ensureParsed(XmlReader* reader) {
    // Parsing runs at most once; after a thrown error parsed_ stays false, so a later call tries
    // again.
    if (parsed_) return;
    // A packet with no source parses to no schemas and needs no reader.
    if (!hasSource_) {
        parsed_ = true;
        return;
    }
    if (!reader) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    // NUL bytes become spaces only in this copy handed to the reader; source_ keeps them.
    std::string text = source_;
    for (char& c : text)
        if (c == '\0') c = ' ';
    XmlElement root;
    if (!reader->parse(text.data(), text.size(), root))
        ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    const XmlElement* rdf = findRdf(root);
    if (!rdf) ThrowPhotoError(PhotoErrorKind::InvalidXMPPacket);
    std::vector<TXMPSchema> schemas;
    std::wstring about;
    bool aboutSeen = false;
    for (const auto& d : rdf->children) {
        if (!isRdf(*d, L"Description")) continue;
        // The first rdf:about on any Description is kept and written back on every schema's
        // Description.
        if (const XmlAttribute* a = d->findAttribute(xmpns::kRdf, L"about"); a && !aboutSeen) {
            about = a->value;
            aboutSeen = true;
        }
        std::vector<TXMPProperty> props;
        parseFields(*d, props);
        for (auto& p : props) {
            TXMPSchema* schema = nullptr;
            // Properties are grouped by namespace URI across all Descriptions, in first-seen
            // order, and a schema takes the prefix of its first property.
            for (auto& s : schemas)
                if (s.namespaceUri == p.namespaceUri) schema = &s;
            if (!schema) {
                schemas.push_back(TXMPSchema{p.namespaceUri, p.prefix, {}});
                schema = &schemas.back();
            }
            schema->properties.push_back(std::move(p));
        }
    }
    int counter = 0;
    for (auto& s : schemas) {
        // The reserved-prefix rule of assignPrefixes, applied to the schema's own prefix before
        // its properties adopt it.
        if (s.prefix.empty() || s.prefix == L"rdf" || s.prefix == L"x" ||
            s.prefix.rfind(L"xml", 0) == 0)
            s.prefix = L"ns" + std::to_wstring(++counter);
        assignPrefixes(s.properties, s.namespaceUri, s.prefix, counter);
    }
    schemas_ = std::move(schemas);
    about_ = std::move(about);
    parsed_ = true;
}

// Only top-level properties are searched; struct fields and array items are not.
const TXMPProperty* TXMPPacket::find(const std::wstring& ns, const std::wstring& name) const {
    for (const auto& s : schemas_) {
        if (s.namespaceUri != ns) continue;
        for (const auto& p : s.properties)
            if (p.name == name) return &p;
    }
    return nullptr;
}

bool TXMPPacket::updateIfExists(const std::wstring& ns, const std::wstring& name,
                                const std::wstring& value) {
    for (auto& s : schemas_) {
        if (s.namespaceUri != ns) continue;
        for (auto& p : s.properties) {
            if (p.name != name) continue;
            // Trailing spaces are trimmed before comparing, so "ab  " is stored and compared as
            // "ab".
            std::wstring v = value;
            while (!v.empty() && v.back() == L' ') v.pop_back();
            // An unchanged simple value leaves changed_ alone and returns false, so text() can
            // still return the stored bytes.
            if (p.kind == TXMPProperty::Simple && p.value == v) return false;
            // An array or struct property becomes a simple value, dropping its items or fields.
            p.kind = TXMPProperty::Simple;
            p.children.clear();
            p.value = std::move(v);
            changed_ = true;
            return true;
        }
    }
    // A property not already in the packet is never added.
    return false;
}

bool TXMPPacket::empty() const {
    // Before parsing, only the presence of bytes can be judged; after it, a packet whose
    // Descriptions held no properties counts as empty.
    if (!parsed_) return !hasSource_;
    return schemas_.empty();
}

std::string TXMPPacket::text() const {
    // Unparsed bytes are returned exactly as stored, NULs included.
    if (!parsed_) return source_;
    if (changed_) return serialize();
    std::string t = source_;
    for (char& c : t)
        if (c == '\0') c = ' ';
    // An unchanged parsed packet is returned with NULs turned into spaces and always ending in a
    // space.
    if (t.empty() || t.back() != ' ') t += ' ';
    return t;
}

std::string TXMPPacket::serialize() const {
    Writer w;
    w.line(0, L"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>");
    w.line(0, L"<x:xmpmeta xmlns:x=\"" + xmpns::kMeta + L"\">");
    w.line(1, L"<rdf:RDF xmlns:rdf=\"" + xmpns::kRdf + L"\">");
    // Each schema gets its own rdf:Description carrying the shared rdf:about and its own namespace
    // declaration.
    for (const auto& s : schemas_) {
        w.line(2, L"<rdf:Description rdf:about=\"" + escape(about_) + L"\" xmlns:" + s.prefix +
                      L"=\"" + escape(s.namespaceUri) + L"\">");
        for (const auto& p : s.properties) {
            // Properties of another namespace can only be fields; schema-level
            // ones always share the schema's prefix.
            writeValue(w, 3, L"<" + qname(p) + L">", L"</" + qname(p) + L">", p);
        }
        w.line(2, L"</rdf:Description>");
    }
    w.line(1, L"</rdf:RDF>");
    w.line(0, L"</x:xmpmeta>");
    // The closing processing instruction has no newline after it.
    w.out += L"<?xpacket end=\"w\"?>";
    // The packet is built as wide text and returned as UTF-8.
    return WideToUtf8(w.out);
}

}  // namespace korv
