/*
 * Pins down XmlDocument's reading rules with parameterised cases. Element text is trimmed at its
 * ends but otherwise taken as written: entities and comments stay raw, and CDATA is unwrapped.
 * Attribute and child lookups match names exactly and look only one level down. Input that is not
 * well-formed UTF-8 XML 1.0, carries a DOCTYPE, or exceeds the depth or size caps gives no root
 * element.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/xml/XmlDocument.h"

namespace {

using platform::xml::XmlDocument;

// The name becomes the test's name through the lambda closing the instantiation, so it must be a
// valid identifier.
struct TextCase {
    const char* name;
    std::string element;  // the element "e" as written inside <root>
    std::string text;
};

class ElementText : public testing::TestWithParam<TextCase> {};

TEST_P(ElementText, IsTakenAsWritten) {
    const auto doc = XmlDocument::parse("<root>" + GetParam().element + "</root>");
    const auto root = doc.rootElement();
    ASSERT_TRUE(root);
    // child returns the first direct child with that name.
    const auto element = root->child("e");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ElementText,
    testing::Values(TextCase{"Plain", "<e>abc</e>", "abc"},
                    TextCase{"TrimsBlanksTabsAndLineBreaks", "<e> \t\r\n a  b \n\t</e>", "a  b"},
                    TextCase{"EntitiesStayEncoded", "<e>A&amp;B&lt;&#65;</e>", "A&amp;B&lt;&#65;"},
                    TextCase{"CommentKeptWithMarkers", "<e>a <!-- note --> b</e>", "a <!-- note --> b"},
                    TextCase{"BlanksBetweenCommentsKept", "<e><!--x--> <!--y--></e>", "<!--x--> <!--y-->"},
                    TextCase{"CdataGivesItsContent", "<e><![CDATA[ <b>&amp; ]]></e>", "<b>&amp;"},
                    TextCase{"CdataJoinsText", "<e>a<![CDATA[b]]>c</e>", "abc"},
                    TextCase{"CarriageReturnInsideStays", "<e>a\r\nb</e>", "a\r\nb"},
                    TextCase{"Empty", "<e></e>", ""},
                    TextCase{"SelfClosed", "<e/>", ""},
                    TextCase{"BlankOnly", "<e>  \n </e>", ""},
                    TextCase{"ElementWithChildrenHasNoText", "<e>a<x>b</x>c</e>", ""},
                    TextCase{"FirstOfSeveralCounts", "<e>one</e><e>two</e>", "one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlAttribute, ValueAsWrittenAndEmptyWhenMissing) {
    const auto doc = XmlDocument::parse("<r><a value=\" x&amp;y \t\" other='1'/><b/></r>");
    const auto root = doc.rootElement();
    ASSERT_TRUE(root);
    // Attribute values are neither decoded nor trimmed, so the entity, blanks and tab all stay.
    EXPECT_EQ(root->child("a")->attribute("value"), " x&amp;y \t");
    EXPECT_EQ(root->child("a")->attribute("other"), "1");
    // Attribute names are case-sensitive.
    EXPECT_EQ(root->child("a")->attribute("Value"), "");
    EXPECT_EQ(root->child("b")->attribute("value"), "");
}

TEST(XmlChild, OnlyDirectChildrenAndExactNames) {
    const auto doc = XmlDocument::parse("<r><wrap><deep/></wrap><Name/></r>");
    const auto root = doc.rootElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "r");
    // deep is a grandchild, so a lookup on the root misses it.
    EXPECT_FALSE(root->child("deep"));
    EXPECT_FALSE(root->child("name"));
    EXPECT_TRUE(root->child("Name"));
    EXPECT_TRUE(root->child("wrap")->child("deep"));
}

struct UnreadableCase {
    const char* name;
    std::string bytes;
};

// nested(3) gives "<a><a><a></a></a></a>": depth opening tags followed by as many closing ones.
std::string nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
}

class Unreadable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(Unreadable, HasNoDocumentElement) { EXPECT_FALSE(XmlDocument::parse(GetParam().bytes).rootElement()); }

// Every case must be refused. A DOCTYPE is refused even when it declares only an internal entity.
// TooLarge carries kMaxBytes of body plus 7 bytes of tags. NulInside is built with an explicit
// length of 8 so the NUL stays inside the string. DeclarationNotFirst fails only because of its
// leading blank.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Unreadable,
    testing::Values(UnreadableCase{"Empty", ""}, UnreadableCase{"NotXml", "version=2.0"},
                    UnreadableCase{"Truncated", "<r><update><version value=\"2"},
                    UnreadableCase{"Unclosed", "<r><update>"},
                    UnreadableCase{"Doctype", "<!DOCTYPE r [<!ENTITY x \"y\">]><r><update/></r>"},
                    UnreadableCase{"ExternalEntity",
                                   "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"},
                    UnreadableCase{"TooDeep", nested(XmlDocument::kMaxDepth + 1)},
                    UnreadableCase{"TenThousandDeep", nested(10000)},
                    UnreadableCase{"TooLarge", "<r>" + std::string(XmlDocument::kMaxBytes, 'x') + "</r>"},
                    UnreadableCase{"NulInside", std::string("<r>\0</r>", 8)},
                    // Not well-formed XML 1.0, or not UTF-8: pugixml alone would read each of these.
                    UnreadableCase{"InvalidUtf8InText", "<r><e>caf\xE9</e></r>"},
                    UnreadableCase{"OverlongUtf8", "<r><e>\xC0\xBC</e></r>"},
                    UnreadableCase{"Latin1Declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><e>a</e></r>"},
                    UnreadableCase{"Utf16ByteOrderMark", "\xFF\xFE<\0r\0/\0>\0"},
                    UnreadableCase{"TextBeforeRoot", "junk<r><e>a</e></r>"},
                    UnreadableCase{"TextAfterRoot", "<r/>junk"},
                    UnreadableCase{"BareAmpersandInAttribute", "<r><e value=\"a&b\"/></r>"},
                    UnreadableCase{"LessThanInAttribute", "<r><e value=\"a<b\"/></r>"},
                    UnreadableCase{"DuplicateAttribute", "<r><e value=\"1\" value=\"2\"/></r>"},
                    UnreadableCase{"ControlCharacter", "<r><e>a\x01b</e></r>"},
                    UnreadableCase{"UndeclaredEntity", "<r><e>&nbsp;</e></r>"},
                    UnreadableCase{"MismatchedEndTag", "<r><e>a</f></r>"},
                    UnreadableCase{"DeclarationNotFirst", " <?xml version=\"1.0\"?><r/>"}),
    [](const auto& info) { return std::string(info.param.name); });

// Well-formed UTF-8 documents are read whatever their outward form.
TEST(XmlEncoding, Utf8DocumentsAreRead) {
    // Covers a byte-order mark, a UTF-8 declaration in either quote style or lower case, and a
    // declaration with no encoding.
    for (const std::string bytes : {"\xEF\xBB\xBF<r><e>\xE6\x96\xB0</e></r>",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><e>\xE6\x96\xB0</e></r>",
                                    "<?xml version='1.0' encoding='utf-8' standalone='yes'?><r><e>\xE6\x96\xB0</e></r>",
                                    "<?xml version=\"1.0\"?><r><e>\xE6\x96\xB0</e></r>"}) {
        const auto doc = XmlDocument::parse(bytes);
        ASSERT_TRUE(doc.rootElement()) << bytes;
        EXPECT_EQ(doc.rootElement()->child("e")->text(), "\xE6\x96\xB0");
    }
}

TEST(XmlLimits, DocumentsJustWithinTheCapsAreRead) {
    // Exactly kMaxDepth levels are read, while one more was refused above.
    EXPECT_TRUE(XmlDocument::parse(nested(XmlDocument::kMaxDepth)).rootElement());
    // The body of kMaxBytes-7 plus the 7 bytes of "<r>" and "</r>" makes a document of exactly
    // kMaxBytes.
    const std::string body(XmlDocument::kMaxBytes - 7, 'x');
    const auto doc = XmlDocument::parse("<r>" + body + "</r>");
    ASSERT_TRUE(doc.rootElement());
    EXPECT_EQ(doc.rootElement()->text().size(), body.size());
}

}  // namespace
