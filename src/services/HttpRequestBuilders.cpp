// The three requests HttpHelper sends: GET with a query text, form POST and
// multipart POST.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"
#include "services/HttpHelper.h"

using platform::net::CachePolicy;
using platform::net::Url;
using platform::net::UrlRequest;

namespace {

constexpr double kGetTimeoutSeconds = 10;
constexpr double kDefaultTimeoutSeconds = 60;

// An address the URL parser refuses gives a request without a target, whose
// send fails with the loading error.
UrlRequest requestFor(const std::string& address) { return UrlRequest(Url::parse(address).value_or(Url{})); }

UrlRequest postWithBody(const std::string& address, std::string body, const std::string& contentType) {
    auto request = requestFor(address);
    request.method = "POST";
    request.timeoutSeconds = kDefaultTimeoutSeconds;
    request.setHeader("Content-Length", std::to_string(body.size()));
    request.setHeader("Content-Type", contentType);
    request.body = std::move(body);
    return request;
}

// Lossy ASCII: each character outside ASCII, and each byte that is no UTF-8,
// becomes one "?".
std::string lossyAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t taken = 1;
        while (taken < length && i + taken < text.size() &&
               (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80)
            ++taken;
        out += '?';
        i += taken == length ? length : 1;
    }
    return out;
}

// "a/b/c.jpg" -> "c.jpg"; trailing slashes are dropped first.
std::string lastPathComponent(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path == "/") return "/";
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// A name inside a quoted part header may not end the quotes or the line.
bool safeInPartHeader(std::string_view text) { return text.find_first_of("\"\r\n", 0) == std::string_view::npos; }

// Control characters shown as escapes, so a log line stays one line.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

struct Part {
    bool isFile = false;
    std::string content;  // the part's headers, blank line and body
};

// A part's content may not hold the delimiter: CR LF, two hyphens and the
// boundary. The content follows the blank line that ends the part's headers, so
// a delimiter at its very start counts too.
bool holdsDelimiter(std::string_view content) {
    const std::string delimiter = "\r\n--" + kHttpMultipartBoundary;
    return content.find(delimiter) != std::string_view::npos ||
           content.starts_with(std::string_view(delimiter).substr(2));
}

// The parts in order; none (and one log line) when a field value or a file's
// content holds the delimiter, which would split it into parts of its own.
std::optional<std::vector<Part>> multipartParts(const HttpParams& params, const HttpParams& files) {
    std::vector<Part> parts;
    for (const auto& [name, value] : params) {
        if (!safeInPartHeader(name)) {
            platform::log("Error: form field name not allowed: " + printable(name));
            continue;
        }
        if (holdsDelimiter(value)) {
            platform::log("Error: form field holds the multipart boundary: " + printable(name));
            return std::nullopt;
        }
        parts.push_back({false, "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value});
    }
    for (const auto& [name, path] : files) {
        const auto fileName = lastPathComponent(path);
        if (!safeInPartHeader(name) || !safeInPartHeader(fileName)) {
            platform::log("Error: file name not allowed: " + printable(path));
            continue;
        }
        auto contents = platform::store::readWholeFile(path);
        if (contents.status != platform::store::ReadStatus::Ok) {
            platform::log("Error: error loading file: " + path);
            continue;
        }
        if (holdsDelimiter(contents.bytes)) {
            platform::log("Error: file holds the multipart boundary: " + printable(path));
            return std::nullopt;
        }
        parts.push_back({true, "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName +
                                   "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + contents.bytes});
    }
    return parts;
}

}  // namespace

std::optional<std::string> HttpHelper::getParamStringFromParams(const HttpParams& params) {
    if (params.empty()) return std::nullopt;
    std::string text;
    for (const auto& [name, value] : params) text += "&" + name + "=" + value;
    return text.substr(1);
}

UrlRequest HttpHelper::buildGetRequestToURL(const std::string& url, const HttpParams& params) {
    const auto query = getParamStringFromParams(params);
    auto request = requestFor(query ? url + "?" + *query : url);
    request.method = "GET";
    request.cachePolicy = CachePolicy::ReloadIgnoringCache;
    request.timeoutSeconds = kGetTimeoutSeconds;
    return request;
}

UrlRequest HttpHelper::buildPostRequestToURL(const std::string& url, const HttpParams& params) {
    return postWithBody(url, lossyAscii(getParamStringFromParams(params).value_or("")),
                        "application/x-www-form-urlencoded");
}

// Fields come first, then files. Every part opens with CR LF, two hyphens and
// the boundary (the very first field without the CR LF), and the body ends with
// the closing delimiter; with no part at all the body is empty. A request whose
// content holds the delimiter is refused: it gets no target and no body, so its
// send fails without reaching the network.
UrlRequest HttpHelper::buildPostRequestToURL(const std::string& url, const HttpParams& params, const HttpParams& files) {
    const std::string& boundary = kHttpMultipartBoundary;
    const std::string contentType = "multipart/form-data; boundary=" + boundary;
    const auto parts = multipartParts(params, files);
    if (!parts) return postWithBody("", "", contentType);
    std::string body;
    for (std::size_t i = 0; i < parts->size(); ++i) {
        body += (i == 0 && !(*parts)[i].isFile ? "--" : "\r\n--") + boundary + "\r\n";
        body += (*parts)[i].content;
    }
    if (!parts->empty()) body += "\r\n--" + boundary + "--\r\n";
    return postWithBody(url, std::move(body), contentType);
}
