// Editing an XMP packet as text: the simple values of its properties are
// found by a small namespace-aware scan, and only their characters change.
// Everything else in the packet (attributes of nested elements, the toolkit
// name, comments, layout) stays byte for byte; the packet's padding absorbs
// a change of length where it can.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"

namespace korv {

// Where the characters of one simple property value lie in the packet text.
struct XmpValueSite {
    std::string ns, name;  // namespace URI and local name of the property
    size_t offset = 0, length = 0;
};

// Finds the simple values of the top-level properties: the attributes and
// the text-only child elements of every rdf:Description directly inside
// rdf:RDF. False for text that is not well-formed as far as the scan sees it,
// and for any document type declaration.
bool ScanXmpValues(std::string_view text, std::vector<XmpValueSite>& out);

struct XmpTextEdit {
    size_t offset = 0, length = 0;  // the characters replaced
    std::string text;
};

// The packet with the edits applied (they must not overlap). A change of
// length is taken from, or given to, the whitespace padding before the
// closing "<?xpacket end" instruction, as far as it goes.
std::string ApplyXmpEdits(std::string_view text, std::vector<XmpTextEdit> edits);

// The XMP date text of `value` in the shape of `old`: "YYYY-MM-DDTHH:MM:SS",
// then ".mmm" when `old` had a fraction or the value has milliseconds, then
// the time-zone designator `old` carried ("Z", "+02:00"). Empty for 0.
std::string XmpDateTextLike(std::string_view old, TDateTime value);

}  // namespace korv
