/*
 * Decides whether bytes are a well-formed UTF-8 XML document in two stages: a cheap byte check (no
 * NUL, valid UTF-8, any declared encoding UTF-8 once a leading byte order mark is skipped), then a
 * libxml2 parse through an empty SAX handler. libxml2 is opened at run time, and its calls are
 * bound once, on the first check, into a function-local static that every later check shares. If
 * loading or binding fails, every check answers false. Each check makes its own parser context and
 * frees it before returning.
 */
#include "platform/xml/WellFormed.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <climits>
#include <optional>

#include "platform/core/SharedLibrary.h"
#include "platform/core/Text.h"

namespace platform::xml {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// ASCII-only case folding: only A to Z are lowered, so "utf-8" matches "UTF-8" and no locale rules
// apply.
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
    // Only a declaration at the very first byte counts; "<?xml" found later in the document is
    // ignored.
    if (!document.starts_with("<?xml")) return {};
    // Without "?>" the position is npos, so substr keeps the whole rest and the search runs to the
    // document's end.
    const auto end = document.find("?>");
    const auto declaration = document.substr(0, end);
    auto at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    at = declaration.find_first_of("\"'", at);
    if (at == std::string_view::npos) return {};
    // The closing quote must match the opening one: for encoding='UTF-8' the search starts at the
    // single quote and stops at the next single quote, giving "UTF-8".
    const auto close = declaration.find(declaration[at], at + 1);
    if (close == std::string_view::npos) return {};
    return declaration.substr(at + 1, close - at - 1);
}

bool isUtf8Document(std::string_view bytes) {
    // A NUL byte is refused here even when the bytes are otherwise valid UTF-8.
    if (bytes.find('\0') != std::string_view::npos || !isValidUtf8(bytes)) return false;
    // The mark is skipped only for the declaration lookup, so a declaration right after it is
    // still found.
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    const auto encoding = declaredEncoding(bytes);
    // No declared encoding is taken as UTF-8.
    return encoding.empty() || equalsIgnoreAsciiCase(encoding, "UTF-8");
}

// Errors are collected by the parser context only, never printed.
void ignoreError(void*, xmlErrorPtr) {}

// The library is opened as "libxml2.so.2", so the headers supplying these types and constants must
// be of that same major version, or the build stops here.
static_assert(LIBXML_VERSION / 10000 == 2, "the library is opened by its version 2 name");

// libxml2, loaded the first time a document is checked.
struct Parser {
    decltype(&xmlCreateMemoryParserCtxt) createContext = nullptr;
    decltype(&xmlCtxtUseOptions) useOptions = nullptr;
    decltype(&xmlParseDocument) parse = nullptr;
    decltype(&xmlFreeParserCtxt) freeContext = nullptr;
};

// Null when the library or one of its calls is missing.
const Parser* parser() {
    // A static local is initialised once, even across threads; a failed load is kept as nullopt
    // and never retried.
    static const std::optional<Parser> calls = []() -> std::optional<Parser> {
        const SharedLibrary library("libxml2.so.2");
        Parser found;
        decltype(&xmlInitParser) initialise = nullptr;
        // All five names must bind; one missing leaves the whole set unusable.
        if (!library.bind(initialise, "xmlInitParser") || !library.bind(found.createContext, "xmlCreateMemoryParserCtxt") ||
            !library.bind(found.useOptions, "xmlCtxtUseOptions") || !library.bind(found.parse, "xmlParseDocument") ||
            !library.bind(found.freeContext, "xmlFreeParserCtxt"))
            return std::nullopt;
        // The library's global parser state is set up once, before any context is created.
        initialise();
        return found;
    }();
    return calls ? &*calls : nullptr;
}

}  // namespace

bool isWellFormedUtf8Xml(std::string_view bytes) {
    // Sizes above INT_MAX are refused, because the context takes an int length; the cast below
    // then keeps the full size.
    if (bytes.empty() || bytes.size() > INT_MAX || !isUtf8Document(bytes)) return false;
    const Parser* const xml = parser();
    if (!xml) return false;

    xmlParserCtxtPtr context = xml->createContext(bytes.data(), static_cast<int>(bytes.size()));
    // A context without a SAX handler cannot be given the empty handler, so it counts as not
    // well-formed and is freed on that path too.
    if (!context || !context->sax) {
        if (context) xml->freeContext(context);
        return false;
    }
    // A handler without callbacks: the parser checks the document and builds nothing.
    *context->sax = xmlSAXHandler{};
    // The SAX2 marker makes libxml2 use the structured error callback set next.
    context->sax->initialized = XML_SAX2_MAGIC;
    context->sax->serror = ignoreError;
    // No network fetch, and no errors or warnings printed.
    xml->useOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xml->parse(context);
    // The flag is read before the context that owns it is freed.
    const bool wellFormed = context->wellFormed != 0;
    xml->freeContext(context);
    return wellFormed;
}

}  // namespace platform::xml
