#include "platform/xml/XmlDocument.h"

#include <pugixml.hpp>

#include "platform/xml/WellFormed.h"

namespace platform::xml {

namespace {

// Comments, CDATA and blank character data are kept so texts can be rebuilt as
// written; escapes, line ends and attribute blanks are left untouched. The
// DOCTYPE is parsed only so that a document carrying one can be refused.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_comments | pugi::parse_ws_pcdata | pugi::parse_doctype;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// True when some node lies deeper than `limit` below `root`; walks without recursion.
bool deeperThan(const pugi::xml_node& root, int limit) {
    int depth = 1;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (depth > limit) return true;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == root) return false;
        node = node.next_sibling();
    }
    return false;
}

bool hasDoctype(const pugi::xml_document& doc) {
    for (const auto& node : doc.children())
        if (node.type() == pugi::node_doctype) return true;
    return false;
}

}  // namespace

XmlDocument::XmlDocument() : doc_(std::make_unique<pugi::xml_document>()) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::parse(std::string_view bytes) {
    XmlDocument document;
    if (bytes.empty() || bytes.size() > kMaxBytes) return document;
    const auto result = document.doc_->load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    // pugixml reads the values but does not check the document: only a well-formed
    // UTF-8 document is read, and the checker never sees a DOCTYPE.
    document.readable_ = result && !hasDoctype(*document.doc_) && !deeperThan(*document.doc_, kMaxDepth) &&
                         isWellFormedUtf8Xml(bytes);
    if (!document.readable_) document.doc_->reset();
    return document;
}

std::optional<XmlElement> XmlDocument::rootElement() const {
    if (!readable_) return std::nullopt;
    const auto element = doc_->document_element();
    if (!element) return std::nullopt;
    return XmlElement(element.internal_object());
}

std::optional<XmlElement> XmlElement::child(std::string_view name) const {
    const pugi::xml_node node(node_);
    for (const auto& child : node.children()) {
        if (child.type() == pugi::node_element && name == child.name()) return XmlElement(child.internal_object());
    }
    return std::nullopt;
}

std::string XmlElement::attribute(std::string_view name) const {
    const pugi::xml_node node(node_);
    for (const auto& attr : node.attributes())
        if (name == attr.name()) return attr.value();
    return "";
}

std::string XmlElement::text() const {
    const pugi::xml_node node(node_);
    std::string raw;
    for (const auto& child : node.children()) {
        switch (child.type()) {
            case pugi::node_element: return "";
            case pugi::node_pcdata:
            case pugi::node_cdata: raw += child.value(); break;
            case pugi::node_comment: raw += std::string("<!--") + child.value() + "-->"; break;
            default: break;
        }
    }
    return trimmed(raw);
}

std::string XmlElement::name() const { return pugi::xml_node(node_).name(); }

}  // namespace platform::xml
