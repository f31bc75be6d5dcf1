/*
 * Finds the characters of simple XMP property values in packet text, splices new values in, and
 * formats dates to match an existing value's shape. Scanner walks the text once, keeping a stack
 * of open elements and a list of namespace declarations; each element remembers how long that list
 * was when it opened and cuts it back when it closes. ScanXmpValues produces the XmpValueSite
 * offsets that callers turn into XmpTextEdit entries for ApplyXmpEdits. ApplyXmpEdits then absorbs
 * the length change in the whitespace before the closing xpacket instruction, keeping the packet's
 * total size where the padding allows it.
 */
#include "engine/photo/xmp_text.h"

#include <algorithm>

#include "engine/photo/date_text.h"

namespace korv {

namespace {

constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
// At most 64 elements may be open at once; a start tag that would open a 65th fails the scan
// instead of growing the stack further.
constexpr int kMaxDepth = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// A name runs up to the first of these characters, so in `exif:Make="X"` the attribute name ends
// at '='.
bool endsName(char c) { return isSpace(c) || c == '/' || c == '>' || c == '=' || c == '<'; }

struct Name {
    std::string_view prefix, local;
};

// Splits at the first colon: "rdf:about" gives prefix "rdf" and local "about"; a name with no
// colon gets an empty prefix.
Name splitName(std::string_view q) {
    const size_t colon = q.find(':');
    if (colon == std::string_view::npos) return {{}, q};
    return {q.substr(0, colon), q.substr(colon + 1)};
}

// The offset and length cover only the characters between the quotes, without the quotes
// themselves.
struct Attribute {
    std::string_view qname;
    size_t valueOffset, valueLength;
};

// scopeMark is the size of scope_ before this element's own xmlns declarations; contentStart is
// the position just past the start tag's '>'.
struct Open {
    std::string_view qname;
    std::string ns;
    std::string_view local;
    size_t scopeMark;
    bool topDescription = false;  // rdf:Description directly inside rdf:RDF
    bool property = false;        // a child element of a top description
    bool simple = true;           // no child element, no rdf:resource or parseType
    size_t contentStart = 0;
};

// Holds only a view of the text, so the text must outlive the scanner; the positions it reports
// are byte offsets into that text.
class Scanner {
public:
    explicit Scanner(std::string_view t) : t_(t) {}

    // Character data between tags is never read here; endTag measures it afterwards from
    // contentStart. Empty text gives true with no sites.
    bool run(std::vector<XmpValueSite>& out) {
        while (pos_ < t_.size()) {
            if (t_[pos_] != '<') {
                pos_ = t_.find('<', pos_);
                if (pos_ == std::string_view::npos) break;
            }
            if (starts("<?")) {
                if (!skipPast("?>")) return false;
            } else if (starts("<!--")) {
                if (!skipPast("-->")) return false;
            } else if (starts("<![CDATA[")) {
                if (!skipPast("]]>")) return false;
            } else if (starts("<!")) {
                // Every other "<!" form fails the scan, so entity declarations never have to be
                // handled.
                return false;  // a document type declaration, or worse
            } else if (starts("</")) {
                if (!endTag(out)) return false;
            } else if (!startTag(out)) {
                return false;
            }
        }
        // Text that ends with elements still open counts as malformed.
        return stack_.empty();
    }

private:
    // substr clamps at the end of the text, so a tail shorter than `s` compares unequal rather
    // than reading past the end.
    bool starts(std::string_view s) const { return t_.substr(pos_, s.size()) == s; }
    // A missing terminator, such as a comment that never closes, fails the whole scan.
    bool skipPast(std::string_view s) {
        const size_t at = t_.find(s, pos_);
        if (at == std::string_view::npos) return false;
        pos_ = at + s.size();
        return true;
    }
    void skipSpace() {
        while (pos_ < t_.size() && isSpace(t_[pos_])) ++pos_;
    }
    std::string_view name() {
        const size_t from = pos_;
        while (pos_ < t_.size() && !endsName(t_[pos_])) ++pos_;
        return t_.substr(from, pos_ - from);
    }

    // The namespace bound to `prefix` in the current scope; false if none.
    bool resolve(std::string_view prefix, std::string& ns) const {
        // Searching from the back finds the innermost declaration first, so a prefix redeclared on
        // a child hides the parent's binding. An unprefixed name takes the default namespace when
        // one is declared, and otherwise the empty namespace.
        for (auto it = scope_.rbegin(); it != scope_.rend(); ++it)
            if (it->first == prefix) {
                ns = it->second;
                return true;
            }
        if (prefix == "xml") {
            ns = kXmlNs;
            return true;
        }
        if (prefix.empty()) {
            ns.clear();
            return true;
        }
        return false;
    }

    bool startTag(std::vector<XmpValueSite>& out) {
        // Steps over the '<'. The element's own xmlns attributes are added to scope_ before its
        // name is resolved, so an element may use a prefix it declares itself.
        ++pos_;
        Open e;
        e.qname = name();
        if (e.qname.empty()) return false;
        std::vector<Attribute> attributes;
        e.scopeMark = scope_.size();
        bool empty = false;
        for (;;) {
            skipSpace();
            if (pos_ >= t_.size()) return false;
            if (t_[pos_] == '>') {
                ++pos_;
                break;
            }
            if (starts("/>")) {
                pos_ += 2;
                empty = true;
                break;
            }
            Attribute a;
            a.qname = name();
            if (a.qname.empty()) return false;
            skipSpace();
            if (pos_ >= t_.size() || t_[pos_] != '=') return false;
            ++pos_;
            skipSpace();
            // A value may be quoted with either quote character and runs to the next occurrence of
            // that same character.
            if (pos_ >= t_.size() || (t_[pos_] != '"' && t_[pos_] != '\'')) return false;
            const char quote = t_[pos_++];
            const size_t end = t_.find(quote, pos_);
            if (end == std::string_view::npos) return false;
            a.valueOffset = pos_;
            a.valueLength = end - pos_;
            // A '<' inside an attribute value fails the scan.
            if (t_.substr(pos_, a.valueLength).find('<') != std::string_view::npos) return false;
            pos_ = end + 1;
            // Namespace declarations only extend the scope; they are never reported as values.
            if (a.qname == "xmlns") {
                scope_.emplace_back(std::string(),
                                    std::string(t_.substr(a.valueOffset, a.valueLength)));
            } else if (a.qname.substr(0, 6) == "xmlns:") {
                scope_.emplace_back(std::string(a.qname.substr(6)),
                                    std::string(t_.substr(a.valueOffset, a.valueLength)));
            } else {
                attributes.push_back(a);
            }
        }

        const Name n = splitName(e.qname);
        if (!resolve(n.prefix, e.ns)) return false;
        e.local = n.local;
        // The pointer stays valid because nothing is pushed onto stack_ until the end of this
        // method.
        const Open* parent = stack_.empty() ? nullptr : &stack_.back();
        const bool isRdf = e.ns == kRdfNs;
        // Only an rdf:Description whose parent is rdf:RDF counts, so a Description nested inside a
        // property value is not top level.
        e.topDescription = isRdf && e.local == "Description" && parent && parent->ns == kRdfNs &&
                           parent->local == "RDF";
        // Every child of a top description is a property, whatever its namespace.
        e.property = parent && parent->topDescription;
        // A parent that has a child element is no longer simple, so a struct or array property is
        // never reported as a single value.
        if (!stack_.empty()) stack_.back().simple = false;

        for (const Attribute& a : attributes) {
            const Name an = splitName(a.qname);
            std::string ns;
            if (!resolve(an.prefix, ns)) return false;
            // rdf:resource or rdf:parseType on a property element means its content is not plain
            // text.
            if (e.property && ns == kRdfNs) e.simple = false;  // rdf:resource, rdf:parseType
            // Shorthand properties: an attribute such as exif:DateTimeOriginal on the top
            // description is reported with the offset of its quoted value. rdf:about, xml:lang and
            // attributes in the empty namespace are skipped.
            if (e.topDescription && !ns.empty() && ns != kRdfNs && ns != kXmlNs)
                out.push_back({ns, std::string(an.local), a.valueOffset, a.valueLength});
        }
        // A self-closing element is never pushed, so its namespace declarations end right away and
        // an empty property element yields no site.
        if (empty) {
            scope_.resize(e.scopeMark);
            return true;
        }
        if (static_cast<int>(stack_.size()) >= kMaxDepth) return false;
        e.contentStart = pos_;
        stack_.push_back(std::move(e));
        return true;
    }

    // contentEnd is the position of the '<' of "</", the first character after the element's
    // content.
    bool endTag(std::vector<XmpValueSite>& out) {
        const size_t contentEnd = pos_;
        pos_ += 2;
        const std::string_view q = name();
        skipSpace();
        // The end tag must repeat the innermost start tag's qualified name character for
        // character; whitespace before '>' is allowed.
        if (stack_.empty() || pos_ >= t_.size() || t_[pos_] != '>' || stack_.back().qname != q)
            return false;
        ++pos_;
        const Open& e = stack_.back();
        // The recorded range is the raw text between the tags: `<tiff:Make>ACME</tiff:Make>` gives
        // the offset of 'A' and length 4.
        if (e.property && e.simple)
            out.push_back(
                {e.ns, std::string(e.local), e.contentStart, contentEnd - e.contentStart});
        scope_.resize(e.scopeMark);
        stack_.pop_back();
        return true;
    }

    std::string_view t_;
    size_t pos_ = 0;
    std::vector<Open> stack_;
    std::vector<std::pair<std::string, std::string>> scope_;
};

}  // namespace

// On failure the sites found so far are discarded, so a caller never acts on a partial scan.
bool ScanXmpValues(std::string_view text, std::vector<XmpValueSite>& out) {
    out.clear();
    Scanner s(text);
    if (s.run(out)) return true;
    out.clear();
    return false;
}

// The edits are taken by value, so sorting them leaves the caller's vector as it was. Sorting by
// offset lets the text be copied front to back in one pass; this relies on the edits not
// overlapping.
std::string ApplyXmpEdits(std::string_view text, std::vector<XmpTextEdit> edits) {
    std::sort(edits.begin(), edits.end(),
              [](const XmpTextEdit& a, const XmpTextEdit& b) { return a.offset < b.offset; });
    std::string out;
    out.reserve(text.size() + 64);
    // `at` is the next unread position of the input, lastEditEnd the output position just after
    // the last inserted text, and delta the net growth. Replacing 19 characters with 23 adds 4 to
    // delta.
    size_t at = 0, lastEditEnd = 0;
    long long delta = 0;
    for (const auto& e : edits) {
        out.append(text.substr(at, e.offset - at));
        out += e.text;
        lastEditEnd = out.size();
        delta += static_cast<long long>(e.text.size()) - static_cast<long long>(e.length);
        at = e.offset + e.length;
    }
    out.append(text.substr(at));
    // A same-length change leaves the padding untouched.
    if (delta == 0) return out;

    // The padding: the whitespace right before the closing instruction.
    const size_t trailer = out.rfind("<?xpacket");
    // With no closing instruction after the last edit, shrinking is padded with spaces at the very
    // end and growth is simply kept.
    if (trailer == std::string::npos || trailer < lastEditEnd) {
        if (delta < 0) out.append(static_cast<size_t>(-delta), ' ');
        return out;
    }
    // runStart moves back over the whitespace run that ends at the instruction.
    size_t runStart = trailer;
    while (runStart > 0 && isSpace(out[runStart - 1])) --runStart;
    if (delta < 0) {
        // Shrinking by 5 puts 5 spaces just before the instruction, so the output is as long as
        // the input.
        out.insert(trailer, static_cast<size_t>(-delta), ' ');
    } else {
        const size_t run = trailer - runStart;
        // Keep the line break that ends the last element where there is one.
        const size_t keep = run > 0 && out[runStart] == '\n' ? 1 : 0;
        // Growth takes at most the whitespace run, less a leading line break. With a 10-character
        // run starting with '\n' and delta 4, 4 characters go; with a 3-character run, only 2 go
        // and the output ends up 2 characters longer.
        const size_t take = std::min(static_cast<size_t>(delta), run - keep);
        // Erasing directly before the instruction removes the end of the run, so a kept line break
        // at runStart survives.
        out.erase(trailer - take, take);
    }
    return out;
}

// The shape is read only after the 'T', so the hyphens of the date are never taken for a zone
// sign. "2021-05-04T10:20:30.5+02:00" gives a fraction and zone "+02:00"; a date-only old value
// gives neither, and the result still has a time.
std::string XmpDateTextLike(std::string_view old, TDateTime value) {
    SystemTime st;
    if (value == 0 || !DecodeDateTime(value, st)) return {};
    std::string_view zone;
    bool fraction = false;
    const size_t t = old.find('T');
    if (t != std::string_view::npos) {
        const std::string_view time = old.substr(t + 1);
        fraction = time.find('.') != std::string_view::npos;
        const size_t z = time.find_first_of("Z+-");
        if (z != std::string_view::npos) zone = time.substr(z);
    }
    // PutDigits writes each field into its fixed place in the template: year at 0, month at 5, day
    // at 8, hour at 11, minute at 14, second at 17.
    std::string out = "0000-00-00T00:00:00";
    PutDigits(out, 0, 4, st.year);
    PutDigits(out, 5, 2, st.month);
    PutDigits(out, 8, 2, st.day);
    PutDigits(out, 11, 2, st.hour);
    PutDigits(out, 14, 2, st.minute);
    PutDigits(out, 17, 2, st.second);
    if (fraction || st.milliseconds != 0) {
        out += ".000";
        // The '.' lands at index 19, so the milliseconds fill indexes 20 to 22.
        PutDigits(out, 20, 3, st.milliseconds);
    }
    // Only a designator of the usual forms is carried over.
    if (zone == "Z" || (zone.size() == 6 && zone[3] == ':')) out += zone;
    return out;
}

}  // namespace korv
