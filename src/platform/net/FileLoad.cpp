/*
 * Serves file URLs by reading the whole local file into a LoadResult with a 200 response. The
 * host, the path and the size are checked in that order before any byte is read.
 */
#include "platform/net/FileLoad.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/net/Errors.h"

namespace platform::net {

namespace {

std::string mimeTypeForExtension(const std::filesystem::path& path) {
    // The extension is lowered, so ".PNG" matches as well.
    const auto extension = toLower(path.extension().string());
    if (extension == ".html" || extension == ".htm") return "text/html";
    if (extension == ".png") return "image/png";
    if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
    return "application/octet-stream";
}

}  // namespace

LoadResult loadFile(const Url& url, std::size_t maxBytes) {
    // An empty host or "localhost" in any case is allowed.
    if (url.hasHost() && !equalsIgnoreCase(url.host(), "localhost"))
        return LoadResult::failure(kUnsupportedUrl, "file URLs with a remote host are not supported");
    const auto decoded = percentDecode(url.path());
    // A path that fails to decode, or decodes to nothing, is a bad URL.
    if (!decoded || decoded->empty()) return LoadResult::failure(kBadUrl, describeError(kBadUrl));
    const std::filesystem::path path(*decoded);

    std::error_code error;
    // A folder and a missing path are both reported as a file that does not exist.
    if (!std::filesystem::is_regular_file(path, error))
        return LoadResult::failure(kFileDoesNotExist, describeError(kFileDoesNotExist) + ": " + path.string());
    const auto size = std::filesystem::file_size(path, error);
    if (error) return LoadResult::failure(kFileDoesNotExist, error.message());
    // The size is checked before reading, so a file over maxBytes is never read; a file of exactly
    // maxBytes passes.
    if (size > maxBytes) return LoadResult::failure(kDataLengthExceedsMaximum, describeError(kDataLengthExceedsMaximum));

    std::ifstream in(path, std::ios::binary);
    LoadResult result;
    result.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return LoadResult::failure(kFileDoesNotExist, "cannot read " + path.string());

    UrlResponse response;
    response.url = url;
    response.statusCode = 200;
    response.mimeType = mimeTypeForExtension(path);
    // The length is the count of bytes actually read.
    response.expectedContentLength = static_cast<long long>(result.data.size());
    result.response = std::move(response);
    return result;
}

}  // namespace platform::net
