/*
 * Configures a libcurl easy handle for one HTTP exchange and turns libcurl's result into a
 * LoadResult. The constructor builds a heap-allocated Sink, whose address stays fixed while
 * libcurl holds it, and points the header, body and progress callbacks and the error buffer at it.
 * onHeader collects the response head, onBody the capped body, and onBody and onProgress watch the
 * LoadHandle for a cancel. When the transfer ends, finish reads the Sink and the handle's status
 * into a response or an error. The destructor detaches what the Sink owns, because the easy handle
 * outlives the transfer.
 */
#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "platform/net/Errors.h"
#include "platform/net/TransferThread.h"

namespace platform::net {

namespace {

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

}  // namespace

// State shared with libcurl's callbacks during one exchange.
struct HttpTransfer::Sink {
    // Bound to *handle_ of the owning transfer, which keeps the LoadHandle alive as long as the
    // Sink exists.
    const LoadHandle& handle;
    std::size_t maxBytes;
    std::string data{};
    Headers headers{};
    bool tooLarge = false;
    ListPtr requestHeaders{};
    // Zeroed so that finish can tell whether libcurl wrote a message: a first byte of 0 means
    // none.
    char message[CURL_ERROR_SIZE] = {};
};

namespace {

using Sink = HttpTransfer::Sink;

// Any return other than length makes libcurl abort the transfer with an error; finish then reports
// the cancel or the overflow from the Sink, not that code. Example: maxBytes 1000 with 900 held
// and a 200-byte chunk gives 1100 > 1000 and sets tooLarge; a chunk that reaches exactly 1000 is
// kept.
std::size_t onBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t length = size * count;
    if (sink.handle.isCancelled()) return 0;
    if (sink.data.size() + length > sink.maxBytes) {
        sink.tooLarge = true;
        return 0;
    }
    sink.data.append(bytes, length);
    return length;
}

// One allocation for the whole body when its size is announced: a hint only, since the
// cap still holds and a body with a content encoding grows past it.
void reserveFor(Sink& sink, std::string_view contentLength) {
    std::size_t length = 0;
    const auto* end = contentLength.data() + contentLength.size();
    // The whole value must parse, so "12x" or "-1" reserve nothing; neither does a length above
    // the cap.
    const auto [stop, error] = std::from_chars(contentLength.data(), end, length);
    if (error == std::errc() && stop == end && length <= sink.maxBytes) sink.data.reserve(length);
}

// Called once for each header line, the status line and the blank line included, and always
// returns length so libcurl goes on. A continuation line that starts with a space or tab extends
// the last header's value after one space. The blank line that ends the head has no colon and is
// skipped.
std::size_t onHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<Sink*>(user);
    const std::size_t length = size * count;
    const std::string_view line(bytes, length);
    if (line.starts_with("HTTP/")) {
        sink.headers.clear();  // a new response head (after 100 Continue, for instance)
    } else if ((line.starts_with(" ") || line.starts_with("\t")) && !sink.headers.empty()) {
        sink.headers.back().second += " " + std::string(trim(line));
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        const auto name = trim(line.substr(0, colon));
        const auto value = trim(line.substr(colon + 1));
        if (equalsIgnoreCase(name, "Content-Length")) reserveFor(sink, value);
        sink.headers.emplace_back(std::string(name), std::string(value));
    }
    return length;
}

// A nonzero return aborts the transfer. This ends a cancelled transfer that receives no bytes,
// because onBody looks at the handle only when data arrives.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const Sink*>(user)->handle.isCancelled() ? 1 : 0;
}

// Unlisted codes map to kNetworkConnectionLost, including the write error from onBody's refusal;
// finish checks cancel and size first.
int errorForCurl(CURLcode code) {
    switch (code) {
        case CURLE_ABORTED_BY_CALLBACK: return kCancelled;
        case CURLE_URL_MALFORMAT: return kBadUrl;
        case CURLE_OPERATION_TIMEDOUT: return kTimedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return kCannotFindHost;
        case CURLE_COULDNT_CONNECT: return kCannotConnectToHost;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE: return kNetworkConnectionLost;
        case CURLE_TOO_MANY_REDIRECTS: return kTooManyRedirects;
        case CURLE_BAD_CONTENT_ENCODING: return kCannotDecodeContent;
        case CURLE_FILESIZE_EXCEEDED: return kDataLengthExceedsMaximum;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return kSecureConnectionFailed;
        // Only http and https reach libcurl, so "unsupported protocol" means a reply
        // that is not HTTP (libcurl refuses HTTP/0.9).
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return kBadServerResponse;
        default: return kNetworkConnectionLost;
    }
}

// Example: {Accept: text/html} and {X-Empty: ""} give "Accept: text/html", "X-Empty;" (libcurl's
// form for an empty value) and then "Expect:". A line that curl_slist_append cannot add is
// skipped, and the list built so far is kept.
ListPtr headerList(const Headers& headers) {
    curl_slist* list = nullptr;
    const auto append = [&list](const std::string& line) {
        if (auto* grown = curl_slist_append(list, line.c_str())) list = grown;
    };
    for (const auto& [name, value] : headers) append(value.empty() ? name + ";" : name + ": " + value);
    if (!findHeader(headers, "Expect")) append("Expect:");  // no 100-continue round trip for bodies
    return ListPtr(list);
}

void applyMethod(CURL* easy, const std::string& method, const std::string& body, bool sendAtMostOnce) {
    // libcurl sends a request again, unasked, when the reused connection it went out on
    // turns out dead; a request that must reach the wire once gets a connection of its own.
    if (sendAtMostOnce || (method != "GET" && method != "HEAD")) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    if (method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    // Other methods go out under their own name. POST always carries a body, even an empty one;
    // other methods carry one only when it is not empty, so DELETE with no body sends none.
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "POST" || !body.empty()) {
        // The size is set before the copy, so libcurl copies body.size() bytes, NUL bytes
        // included.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
}

}  // namespace

// Example: "Text/HTML; Charset=\"UTF-8\"" gives mimeType text/html and textEncodingName utf-8. A
// parameter without = or with another name is skipped. If several charsets appear, the last
// nonempty one wins.
void applyContentType(UrlResponse& response) {
    response.mimeType = "application/octet-stream";
    response.textEncodingName.reset();
    const auto contentType = response.header("Content-Type");
    if (!contentType) return;
    std::string_view rest = *contentType;
    auto semicolon = rest.find(';');
    if (const auto type = trim(rest.substr(0, semicolon)); !type.empty()) response.mimeType = toLower(type);
    while (semicolon != std::string_view::npos) {
        rest.remove_prefix(semicolon + 1);
        semicolon = rest.find(';');
        const auto parameter = trim(rest.substr(0, semicolon));
        const auto equals = parameter.find('=');
        if (equals == std::string_view::npos || !equalsIgnoreCase(trim(parameter.substr(0, equals)), "charset")) continue;
        auto value = trim(parameter.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (!value.empty()) response.textEncodingName = toLower(value);
    }
}

// exchange_ and handle_ are declared before sink_, so both are set when its initialiser reads
// *handle_ and exchange_.maxBytes.
HttpTransfer::HttpTransfer(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle, CURL* easy)
    : exchange_(std::move(exchange)), handle_(std::move(handle)), easy_(easy),
      sink_(std::make_unique<Sink>(Sink{*handle_, exchange_.maxBytes})) {
    CURL* const e = easy_;
    sink_->requestHeaders = headerList(exchange_.headers);
    // Example: 2.5 s gives 2500 ms, and 0.0004 s rounds up to 1 ms. Zero or a negative value
    // clamps to 1 ms, never to 0, which libcurl takes as no time-out.
    const auto timeoutMs = static_cast<long>(std::clamp(std::ceil(exchange_.timeoutSeconds * 1000.0), 1.0, 86400000.0));

    curl_easy_setopt(e, CURLOPT_URL, exchange_.url.absoluteString().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // 3xx answers come back as responses instead of being followed, and proxies are bypassed for
    // every host.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    // An empty string asks for every encoding libcurl supports and has it decode them, so onBody
    // counts decoded bytes against the cap.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // A response whose announced size exceeds the cap is refused up front with
    // CURLE_FILESIZE_EXCEEDED.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(exchange_.maxBytes));
    // libcurl keeps this pointer, not a copy of the list, so the list stays in the Sink.
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, sink_->requestHeaders.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, sink_.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, sink_.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, sink_.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, sink_->message);
    if (!exchange_.trustedCertificates.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, exchange_.trustedCertificates.c_str());
    applyMethod(e, exchange_.method, exchange_.body, exchange_.sendAtMostOnce);
}

HttpTransfer::~HttpTransfer() {
    // The handle outlives this transfer; nothing of ours may stay attached to it.
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, nullptr);
    // sink_ and its header list are freed only after this body runs, so the handle must drop the
    // pointer first.
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, nullptr);
}

// Cancel and overflow come first, because both also make libcurl end with an error code. Data and
// headers are moved out of the Sink, so a second call finds them empty.
LoadResult HttpTransfer::finish(int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    if (handle_->isCancelled()) return LoadResult::failure(kCancelled, describeError(kCancelled));
    if (sink_->tooLarge) return LoadResult::failure(kDataLengthExceedsMaximum, describeError(kDataLengthExceedsMaximum));
    if (code != CURLE_OK) {
        const int error = errorForCurl(code);
        const char* const detail = sink_->message[0] ? sink_->message : curl_easy_strerror(code);
        return LoadResult::failure(error, describeError(error) + " (" + detail + ")");
    }

    UrlResponse response;
    response.url = exchange_.url;
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    response.statusCode = static_cast<int>(status);
    // Stays -1 when the size was not announced.
    curl_off_t length = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.expectedContentLength = length;
    response.headers = std::move(sink_->headers);
    applyContentType(response);

    LoadResult result;
    result.response = std::move(response);
    result.data = std::move(sink_->data);
    return result;
}

// Runs the exchange through the shared TransferThread and returns its result.
LoadResult performHttp(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle) {
    return TransferThread::shared().perform(std::move(exchange), std::move(handle));
}

}  // namespace platform::net
