#pragma once
// A general HTTP helper: GET with a query text, form POST and multipart POST,
// each sent synchronously (the body as result) or asynchronously (a completion
// on the main thread). Three ways in: the class forms (one call, a fresh
// helper), the instance forms (build from the arguments and send), and the
// configurable instance (url, method, form fields, files) sent by send().
//
// Parameter names and values go into the query and the form body as they are,
// without escaping; the caller escapes what needs it.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

using HttpParams = std::map<std::string, std::string>;
using HttpData = std::optional<std::string>;

// What a failed send reports: the URL loading error code and its description.
struct HttpError {
    int code = 0;
    std::string description;
};

using HttpResponse = std::optional<platform::net::UrlResponse>;
using HttpCompletionHandler =
    std::function<void(const HttpResponse& response, const HttpData& data, const std::optional<HttpError>& error)>;

// The fixed boundary of every multipart body: 27 hyphens and 29 digits.
inline const std::string kHttpMultipartBoundary = "---------------------------14737809831466499882746641449";

class HttpHelper : public std::enable_shared_from_this<HttpHelper> {
    struct Passkey {};

public:
    // Made only through create(): an asynchronous send keeps its helper alive.
    explicit HttpHelper(Passkey) {}
    static std::shared_ptr<HttpHelper> create() { return std::make_shared<HttpHelper>(Passkey{}); }

    // The class forms: each makes a new helper and runs the instance form.
    struct Class {
        static HttpData sendGetRequestToURL(const std::string& url, const HttpParams& params);
        static void sendAsyncGetRequestToURL(const std::string& url, const HttpParams& params,
                                             HttpCompletionHandler handler);
        static HttpData sendPostRequestToURL(const std::string& url, const HttpParams& params);
        static void sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params,
                                              HttpCompletionHandler handler);
        static HttpData sendPostRequestToURL(const std::string& url, const HttpParams& params, const HttpParams& files);
        static void sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params, const HttpParams& files,
                                              HttpCompletionHandler handler);
    };

    // Instance forms: build from the arguments and send; url, method and the two
    // maps stay as they are, response and error are replaced.
    HttpData sendGetRequestToURL(const std::string& url, const HttpParams& params);
    void sendAsyncGetRequestToURL(const std::string& url, const HttpParams& params, HttpCompletionHandler handler);
    HttpData sendPostRequestToURL(const std::string& url, const HttpParams& params);
    void sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params, HttpCompletionHandler handler);
    HttpData sendPostRequestToURL(const std::string& url, const HttpParams& params, const HttpParams& files);
    void sendAsyncPostRequestToURL(const std::string& url, const HttpParams& params, const HttpParams& files,
                                   HttpCompletionHandler handler);

    // The configurable instance.
    bool addValue(const std::optional<std::string>& value, const std::optional<std::string>& name);
    // Refused (false, log line) while the method is GET.
    bool addFileName(const std::optional<std::string>& path, const std::optional<std::string>& name);
    HttpData send();
    void sendAsync(HttpCompletionHandler handler);

    // Building blocks.
    static platform::net::UrlRequest buildGetRequestToURL(const std::string& url, const HttpParams& params);
    static platform::net::UrlRequest buildPostRequestToURL(const std::string& url, const HttpParams& params);
    static platform::net::UrlRequest buildPostRequestToURL(const std::string& url, const HttpParams& params,
                                                           const HttpParams& files);
    // "name=value" pairs joined by "&", unescaped; none for no parameters.
    static std::optional<std::string> getParamStringFromParams(const HttpParams& params);
    HttpData sendRequest(const platform::net::UrlRequest& request);
    void sendAsyncRequest(platform::net::UrlRequest request, HttpCompletionHandler handler);

    // Properties.
    std::optional<HttpError> error;
    HttpResponse response;
    std::optional<std::string> method = "POST";
    std::optional<HttpParams> fileParams;
    std::optional<HttpParams> formParams;
    std::optional<platform::net::UrlRequest> request;  // kept for the caller; never set here
    std::optional<std::string> url;

private:
    // The request send() and sendAsync() make from the properties; none (and a
    // log line) for an unknown method.
    std::optional<platform::net::UrlRequest> configuredRequest() const;
    void record(const HttpResponse& newResponse, const std::optional<HttpError>& newError);
};
