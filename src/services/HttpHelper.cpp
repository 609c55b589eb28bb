/*
 * Sends the requests HttpHelper builds through the shared URL loader with the shared URL cache,
 * either blocking or on a worker with the outcome posted to the main run loop. The class forms,
 * instance forms and configured send all end in sendRequest or sendAsyncRequest. Those first
 * refuse non-http(s) addresses and hosts the cache filter rejects, then re-check an answer served
 * from the cache against its final URL. Each built send stores its outcome in response and error
 * before the data is returned or the handler runs. The configured path reads url, method,
 * formParams and fileParams only when send or sendAsync is called.
 */
#include "services/HttpHelper.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/Errors.h"
#include "platform/net/Headers.h"
#include "platform/net/UrlLoader.h"
#include "platform/runloop/RunLoop.h"

using platform::net::LoadResult;
using platform::net::UrlRequest;

namespace {

// Each call makes fresh options; refusal and checked are handed the same shared cache pointer
// these carry.
platform::net::UrlLoader::LoadOptions loadOptions() {
    platform::net::UrlLoader::LoadOptions options;
    options.cache = platform::net::UrlCache::shared();
    return options;
}

// Only web addresses are sent: a local file or another scheme fails before any
// load. So does a host the shared cache's filter refuses.
std::optional<LoadResult> refusal(const platform::net::Url& url, const platform::net::UrlCache* cache) {
    using namespace platform::net;
    // The scheme test comes first, so a file address reports kUnsupportedUrl even when the filter
    // would refuse it as well.
    if (!url.hasScheme("http") && !url.hasScheme("https"))
        return LoadResult::failure(kUnsupportedUrl, describeError(kUnsupportedUrl) + ": " + url.absoluteString());
    // With no cache there is no filter to consult.
    if (cache && cache->refuses(url))
        return LoadResult::failure(kResourceUnavailable, describeError(kResourceUnavailable) + ": " + url.absoluteString());
    return std::nullopt;
}

// A load that a redirect took to a refused host ends in the filter's made-up
// answer: that is a failure too, never a success of one blank byte.
LoadResult checked(LoadResult result, const platform::net::UrlCache* cache) {
    // Only a successful answer taken from the cache is re-checked, against the response's final
    // URL after redirects; other results pass through unchanged.
    if (result.ok() && result.fromCache) {
        if (auto refused = refusal(result.response->url, cache)) return std::move(*refused);
    }
    return result;
}

std::optional<HttpError> errorOf(const LoadResult& result) {
    if (result.ok()) return std::nullopt;
    return HttpError{result.errorCode, result.errorDescription};
}

// The body is moved out, so this must be the last read of the result's data.
HttpData dataOf(LoadResult& result) {
    if (!result.ok()) return std::nullopt;
    return std::move(result.data);
}

// A missing method matches no name, so configuredRequest reports it as unknown.
bool isMethod(const std::optional<std::string>& method, std::string_view name) {
    return method && platform::net::equalsIgnoreCase(*method, name);
}

}  // namespace

// --- Class forms ---

HttpData HttpHelper::Class::sendGetRequestToURL(const std::string& url, const HttpParams& params) {
    // create() returns a shared pointer, which sendAsyncRequest needs for shared_from_this; a
    // synchronous helper is dropped when the call returns.
    return create()->sendGetRequestToURL(url, params);
}

void HttpHelper::Class::sendAsyncGetRequestToURL(const std::string& url, const HttpParams& params,
                                                 HttpCompletionHandler handler) {
    create()->sendAsyncGetRequestToURL(url, params, std::move(handler));
}

HttpData HttpHelper::Class::sendPostRequestToURL(const std::string& url, const HttpParams& params) {
    return create()->sendPostRequestToURL(url, params);
}

void HttpHelper::Class::sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params,
                                                  HttpCompletionHandler handler) {
    create()->sendAsyncPostRequestToURL(url, params, std::move(handler));
}

HttpData HttpHelper::Class::sendPostRequestToURL(const std::string& url, const HttpParams& params,
                                                 const HttpParams& files) {
    return create()->sendPostRequestToURL(url, params, files);
}

void HttpHelper::Class::sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params,
                                                  const HttpParams& files, HttpCompletionHandler handler) {
    create()->sendAsyncPostRequestToURL(url, params, files, std::move(handler));
}

// --- Instance forms ---

HttpData HttpHelper::sendGetRequestToURL(const std::string& address, const HttpParams& params) {
    // Instance forms use only their arguments; the configured url, method and maps are not read.
    return sendRequest(buildGetRequestToURL(address, params));
}

void HttpHelper::sendAsyncGetRequestToURL(const std::string& address, const HttpParams& params,
                                          HttpCompletionHandler handler) {
    sendAsyncRequest(buildGetRequestToURL(address, params), std::move(handler));
}

HttpData HttpHelper::sendPostRequestToURL(const std::string& address, const HttpParams& params) {
    return sendRequest(buildPostRequestToURL(address, params));
}

void HttpHelper::sendAsyncPostRequestToURL(const std::string& address, const HttpParams& params,
                                           HttpCompletionHandler handler) {
    sendAsyncRequest(buildPostRequestToURL(address, params), std::move(handler));
}

HttpData HttpHelper::sendPostRequestToURL(const std::string& address, const HttpParams& params,
                                          const HttpParams& files) {
    return sendRequest(buildPostRequestToURL(address, params, files));
}

void HttpHelper::sendAsyncPostRequestToURL(const std::string& address, const HttpParams& params,
                                           const HttpParams& files, HttpCompletionHandler handler) {
    sendAsyncRequest(buildPostRequestToURL(address, params, files), std::move(handler));
}

// --- Configurable instance ---

bool HttpHelper::addValue(const std::optional<std::string>& value, const std::optional<std::string>& name) {
    // A duplicate name replaces the earlier value; a missing value or name adds nothing yet still
    // reports true.
    if (!formParams) formParams.emplace();
    if (value && name) (*formParams)[*name] = *value;
    return true;
}

bool HttpHelper::addFileName(const std::optional<std::string>& path, const std::optional<std::string>& name) {
    // Only the method at call time is checked: switching to GET afterwards keeps the files, and
    // configuredRequest still sends a multipart POST.
    if (isMethod(method, "GET")) {
        platform::log("addFileName error: cannot send file with GET request");
        return false;
    }
    if (!fileParams) fileParams.emplace();
    if (path && name) (*fileParams)[*name] = *path;
    return true;
}

std::optional<UrlRequest> HttpHelper::configuredRequest() const {
    // A missing url is built as an empty address, and missing fields as no fields.
    const std::string address = url.value_or("");
    const HttpParams fields = formParams.value_or(HttpParams{});
    // Files make a multipart POST whatever the method says.
    if (fileParams && !fileParams->empty()) return buildPostRequestToURL(address, fields, *fileParams);
    // Methods compare ignoring case, so "post" is accepted.
    if (isMethod(method, "POST")) return buildPostRequestToURL(address, fields);
    if (isMethod(method, "GET")) return buildGetRequestToURL(address, fields);
    // Any other method, such as "PUT", or no method at all ends here.
    platform::log("sendRequest error: unknown method: " + platform::describe(method));
    return std::nullopt;
}

HttpData HttpHelper::send() {
    const auto built = configuredRequest();
    // Nothing is sent, and response and error keep their earlier values.
    if (!built) return std::nullopt;
    return sendRequest(*built);
}

void HttpHelper::sendAsync(HttpCompletionHandler handler) {
    auto built = configuredRequest();
    // With an unknown method the handler is never called.
    if (!built) return;
    sendAsyncRequest(std::move(*built), std::move(handler));
}

// --- Sending ---

void HttpHelper::record(const HttpResponse& newResponse, const std::optional<HttpError>& newError) {
    // Both are replaced together, so a success clears an earlier error.
    response = newResponse;
    error = newError;
}

HttpData HttpHelper::sendRequest(const UrlRequest& outgoing) {
    const auto options = loadOptions();
    // The loader refuses header names and values holding CR, LF or NUL.
    auto refused = refusal(outgoing.url, options.cache.get());
    // A refused request never reaches the loader, but it is recorded like a failed load.
    auto result = refused ? std::move(*refused)
                          : checked(platform::net::UrlLoader::loadSync(outgoing, options), options.cache.get());
    record(result.response, errorOf(result));
    return dataOf(result);
}

void HttpHelper::sendAsyncRequest(UrlRequest outgoing, HttpCompletionHandler handler) {
    // The helper stays alive until its outcome has been delivered on the main thread.
    auto deliver = [self = shared_from_this(), handler = std::move(handler)](LoadResult result) mutable {
        // Moved on, so the worker keeps no reference once it has handed over.
        platform::RunLoop::main().post(
            [self = std::move(self), handler = std::move(handler), result = std::move(result)]() mutable {
                // The error and a copy of the response are taken before dataOf moves the body out
                // of the result.
                const auto failure = errorOf(result);
                const HttpResponse answer = result.response;
                self->record(answer, failure);
                if (handler) handler(answer, dataOf(result), failure);
            });
    };
    auto options = loadOptions();
    // A refused request is still delivered through the main run loop, so the handler never runs
    // inside this call.
    if (auto refused = refusal(outgoing.url, options.cache.get())) return deliver(std::move(*refused));
    // The cache pointer is copied because options is moved into the loader, while the completion
    // still needs the filter.
    const auto cache = options.cache;
    platform::net::UrlLoader::loadAsync(std::move(outgoing), std::move(options),
                                        [cache, deliver = std::move(deliver)](LoadResult result) mutable {
                                            // The redirect check runs on the loader's completion,
                                            // before the outcome is posted to the main thread.
                                            deliver(checked(std::move(result), cache.get()));
                                        });
}
