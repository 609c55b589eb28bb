#pragma once
// The values the share service client deals in: attachments, share records,
// results and user records.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::social {

// A picture for a share: a local file, read when the attachment is made, or an
// address handed on as it stands.
struct Attachment {
    enum class Kind { File, Url };
    Kind kind = Kind::File;
    std::string source;  // the file path or the address
    // File attachments only: whether the file could be read, and what it held.
    bool readable = false;
    std::size_t byteCount = 0;
    std::uint64_t contentHash = 0;
};

// FNV-1a, enough to tell which bytes a file attachment carried.
std::uint64_t contentHash(std::string_view bytes);

enum MediaType : int { MediaTypeImage = 1, MediaTypeNews = 2 };

struct ShareRecord {
    std::string content;
    std::string defaultContent;
    std::shared_ptr<const Attachment> image;
    std::string title;
    std::string url;
    std::string description;
    int mediaType = MediaTypeNews;
};

// Authorisation options of a share or user-record request; none is the usual.
struct AuthOptions {
    bool allowCallback = true;
};

enum ShareState : int { ShareStateBegin = 0, ShareStateSuccess = 1, ShareStateFail = 2, ShareStateCancel = 3 };

struct ShareError {
    int code = 0;
    std::optional<std::string> description;
};

struct ShareResult {
    int target = 0;
    int state = ShareStateBegin;
    std::optional<ShareError> error;  // set with a failure
};

struct UserInfo {
    std::map<std::string, std::string> rawData;
};

// Codes the client itself reports.
inline constexpr int kErrorAppNotInstalled = -22;
inline constexpr int kErrorLoginFailed = -101;

}  // namespace platform::social
