#pragma once
// A small, safe XML reader: a document element, first direct child by name,
// attribute values and element texts, all taken as they stand in the document.
//
// Reading rules:
// - entity references are never decoded ("&amp;" stays five characters), line
//   ends are not normalised, attribute values keep every blank between quotes;
// - an element's text is its character data up to the next tag, with comments
//   kept (markers included) and CDATA sections giving their content, trimmed of
//   blanks, tabs and line breaks at both ends; an element with child elements
//   has no text;
// - names compare exactly, case included.
// Only a well-formed XML 1.0 document in UTF-8 (WellFormed.h) is read.
// Safety: a document with a DOCTYPE, one larger than kMaxBytes or nested deeper
// than kMaxDepth cannot be read; no entity or external resource is ever loaded.
// A document that cannot be read has no document element.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace platform::xml {

class XmlElement;

class XmlDocument {
public:
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    static constexpr int kMaxDepth = 64;

    // Never fails: bytes that cannot be read give a document without elements.
    static XmlDocument parse(std::string_view bytes);

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The document element; none for a document that cannot be read.
    std::optional<XmlElement> rootElement() const;

private:
    XmlDocument();
    std::unique_ptr<pugi::xml_document> doc_;
    bool readable_ = false;
};

// An element of a document; valid while its document lives.
class XmlElement {
public:
    // The first direct child element of that name; none when there is none.
    std::optional<XmlElement> child(std::string_view name) const;
    // The attribute's value as written; "" when it is missing.
    std::string attribute(std::string_view name) const;
    // The element's text (see the reading rules); "" when it has none.
    std::string text() const;
    std::string name() const;

private:
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node_struct* node) : node_(node) {}
    pugi::xml_node_struct* node_;
};

}  // namespace platform::xml
