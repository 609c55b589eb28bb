// The picture upload: one JPEG in a multipart POST to the page's address, sent
// synchronously; a successful answer is run as script in the page.
#include "platform/core/EventRecord.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/UrlLoader.h"
#include "web/FilteredWebCache.h"
#include "web/PictureUpload.h"
#include "web/QLBWebViewController.h"

namespace net = platform::net;

namespace {

constexpr std::size_t kMaxAnswerBytes = 1024 * 1024;

// How an upload ended: the answer's text, or none when the request fails, is
// refused or answers no 2xx UTF-8 text; and the outcome in a few words.
struct UploadEnd {
    std::optional<std::string> answer;
    std::string outcome;
};

UploadEnd postPicture(const std::optional<std::string>& address, std::string body, double timeoutSeconds) {
    const auto url = address ? net::Url::parse(*address) : std::nullopt;
    // Only web addresses are sent to; anything else fails like an unreachable one.
    if (!url || !(url->hasScheme("http") || url->hasScheme("https"))) return {std::nullopt, "failed: no web address"};
    net::UrlRequest request(*url);
    request.method = "POST";
    request.setHeader("Content-Type", web::uploadContentType());
    request.body = std::move(body);
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    request.timeoutSeconds = timeoutSeconds;
    net::UrlLoader::LoadOptions options;
    options.maxBytes = kMaxAnswerBytes;
    // The answer runs in the page, so it may come only from where the page may load:
    // the address and every redirect hop ask a filter that stores nothing.
    options.cache = std::make_shared<FilteredWebCache>(0, 0, std::nullopt);
    auto result = net::UrlLoader::loadSync(request, options);
    if (!result.ok()) {
        platform::log("upload failed: " + std::to_string(result.errorCode));
        return {std::nullopt, "error " + std::to_string(result.errorCode)};
    }
    if (FilteredWebCache::blocks(result.response->url)) {
        platform::log("upload refused: " + result.response->url.host() + " is not in the domain list");
        return {std::nullopt, "refused: host not in the domain list"};
    }
    const int status = result.response->statusCode;
    const std::string statusText = "status " + std::to_string(status);
    if (status < 200 || status >= 300 || !platform::isValidUtf8(result.data)) {
        platform::log("upload answer not used: " + statusText);
        return {std::nullopt, statusText + ", answer not used"};
    }
    return {std::move(result.data), statusText};
}

}  // namespace

void QLBWebViewController::imageUpload(platform::media::Picture picture) {
    std::optional<std::string> jpeg;
    if (picture && picture->isWellFormed()) jpeg = platform::image::encodeJpeg(*picture, web::kUploadJpegQuality);
    picture.reset();
    std::string body = web::uploadBody(web::uploadFieldName(filetxt), jpeg.value_or(std::string()));
    jpeg.reset();
    platform::recordEvent("upload-sent", platform::describe(strBkUrl), self());
    auto [answer, outcome] = postPicture(strBkUrl, std::move(body), uploadTimeoutSeconds);
    platform::recordEvent("upload-ended", outcome, self());
    // The answer is script for the page that asked: it runs only while that page's trusted document shows.
    if (answer && !showsTrustedDocument()) {
        platform::log("upload answer dropped: the page is no longer trusted");
        answer.reset();
    }
    const auto result = webView()->stringByEvaluatingJavaScript("javascript:" + answer.value_or(std::string()));
    platform::log("status=" + result);
}
