/*
 * Tests the text-level XMP helpers. ScanXmpValues finds where top-level simple property values lie
 * in a packet, matched by namespace URI, and refuses input that is not well formed. ApplyXmpEdits
 * splices replacement texts into a packet, trading any change of length against its padding.
 * XmpDateTextLike formats a new date in the shape and zone of an old XMP date text.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/photo/xmp_text.h"
#include "photo_test_util.h"

namespace korv::test {
namespace {

const char* kExif = "http://ns.adobe.com/exif/1.0/";

// A site is an offset and length into the scanned text itself, so cutting the text with them gives
// the raw value.
std::string ValueAt(const std::string& text, const XmpValueSite& s) {
    return text.substr(s.offset, s.length);
}

TEST(XmpText, FindsTopLevelSimpleValuesByNamespaceNotByPrefix) {
    const std::string text =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description xmlns:e='http://ns.adobe.com/exif/1.0/' e:DateTimeOriginal=\"A\">"
        "<e:DateTimeDigitized>B</e:DateTimeDigitized>"
        "<e:Flash><rdf:Description e:Fired='False'/></e:Flash>"   // a struct: no simple value
        "<e:ISO><rdf:Seq><rdf:li>100</rdf:li></rdf:Seq></e:ISO>"  // an array
        "<o:DateTimeOriginal xmlns:o='urn:other'>C</o:DateTimeOriginal>"  // same name, other
                                                                          // namespace
        "<![CDATA[ <e:Fake>x</e:Fake> ]]><!-- <e:Fake>y</e:Fake> -->"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    std::vector<XmpValueSite> sites;
    ASSERT_TRUE(ScanXmpValues(text, sites));
    std::vector<std::string> exif;
    for (const auto& s : sites)
        if (s.ns == kExif) exif.push_back(s.name + "=" + ValueAt(text, s));
    // Only the attribute value A and the element value B are found. The struct, the array, the
    // same name in another namespace, and the fakes inside CDATA and a comment are all skipped.
    EXPECT_EQ(exif, (std::vector<std::string>{"DateTimeOriginal=A", "DateTimeDigitized=B"}));
}

TEST(XmpText, RefusesWhatIsNotWellFormedOrDeclaresADocumentType) {
    // These cover a document type with an entity, an unclosed element, misnested tags, an
    // unterminated attribute value and an unbound prefix.
    const char* bad[] = {
        "<!DOCTYPE x [<!ENTITY a 'aaaa'>]><x:xmpmeta xmlns:x='adobe:ns:meta/'>&a;</x:xmpmeta>",
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF>",
        "<a><b></a></b>",
        "<a x='1></a>",
        "<u:a></u:a>",  // unbound prefix
    };
    for (const char* text : bad) {
        std::vector<XmpValueSite> sites;
        EXPECT_FALSE(ScanXmpValues(text, sites)) << text;
    }
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<a>";
    for (int i = 0; i < 200; ++i) deep += "</a>";
    std::vector<XmpValueSite> sites;
    // Nesting 200 elements deep is refused even though the tags balance.
    EXPECT_FALSE(ScanXmpValues(deep, sites));
}

TEST(XmpText, ThePaddingTakesAChangeOfLength) {
    const std::string text = "<a>12345</a>\n      <?xpacket end='w'?>";
    // The padding is the six spaces after the newline. Seven characters for five leave four
    // spaces, and three characters leave eight. Fourteen characters need nine more, so all six
    // spaces go and the packet grows by three.
    const size_t at = text.find("12345");
    // Longer: the padding shrinks and the packet keeps its size.
    EXPECT_EQ(ApplyXmpEdits(text, {{at, 5, "1234567"}}), "<a>1234567</a>\n    <?xpacket end='w'?>");
    // Shorter: the padding grows.
    EXPECT_EQ(ApplyXmpEdits(text, {{at, 5, "123"}}), "<a>123</a>\n        <?xpacket end='w'?>");
    // More than the padding holds: the packet grows by the rest.
    EXPECT_EQ(ApplyXmpEdits(text, {{at, 5, std::string(14, '9')}}),
              "<a>" + std::string(14, '9') + "</a>\n<?xpacket end='w'?>");
    // Without a closing instruction a shorter packet is padded at its end.
    EXPECT_EQ(ApplyXmpEdits("<a>12345</a>", {{3, 5, "1"}}), "<a>1</a>    ");
}

// An old fraction, even ".5", keeps a fraction in the new text, here ".000". Without an old
// fraction, milliseconds still appear when the new value has them. A date-only text becomes a full
// date and time, and a zero value gives an empty text.
TEST(XmpText, ADateKeepsTheShapeAndZoneItHad) {
    const TDateTime v = DT(2016, 1, 2, 3, 4, 5), withMs = DT(2016, 1, 2, 3, 4, 5, 60);
    const struct {
        const char* old;
        TDateTime value;
        const char* expected;
    } cases[] = {
        {"2015-08-13T09:52:01-04:00", v, "2016-01-02T03:04:05-04:00"},
        {"2015-08-13T09:52:01Z", v, "2016-01-02T03:04:05Z"},
        {"2015-08-13T09:52:01.5+02:00", v, "2016-01-02T03:04:05.000+02:00"},
        {"2015-08-13T09:52:01", withMs, "2016-01-02T03:04:05.060"},
        {"2015-08-13", v, "2016-01-02T03:04:05"},
        {"2015-08-13T09:52:01-04:00", 0.0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XmpDateTextLike(c.old, c.value), c.expected) << c.old;
}

}  // namespace
}  // namespace korv::test
