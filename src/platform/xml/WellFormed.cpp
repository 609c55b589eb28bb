#include "platform/xml/WellFormed.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <mutex>

#include "platform/core/Text.h"

namespace platform::xml {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The encoding an XML declaration names; none without a declaration or an
// encoding in it. The declaration's syntax itself is libxml2's to check.
std::string_view declaredEncoding(std::string_view document) {
    if (!document.starts_with("<?xml")) return {};
    const auto end = document.find("?>");
    const auto declaration = document.substr(0, end);
    auto at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    const auto close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return {};
    return declaration.substr(at + 1, close - at - 1);
}

bool isUtf8Document(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes)) return false;
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const auto encoding = declaredEncoding(bytes);
    return encoding.empty() || equalsIgnoreAsciiCase(encoding, "UTF-8");
}

// Errors are collected by the parser context only, never printed.
void ignoreError(void*, xmlErrorPtr) {}

}  // namespace

bool isWellFormedUtf8Xml(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX || !isUtf8Document(bytes)) return false;
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });

    // A handler without callbacks: the parser checks the document and builds nothing.
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    handler.serror = ignoreError;
    xmlParserCtxtPtr context = xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size()));
    if (!context) return false;
    xmlFree(context->sax);
    context->sax = &handler;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlParseDocument(context);
    const bool wellFormed = context->wellFormed != 0;
    context->sax = nullptr;  // ours, on the stack
    xmlFreeParserCtxt(context);
    return wellFormed;
}

}  // namespace platform::xml
