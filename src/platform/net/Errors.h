/*
 * Declares the load error codes and their description function. Every failure code is a negative
 * int, so none is mistaken for 0, which means success.
 */
#pragma once
// Load error codes, as ints; 0 means success.
#include <string>

namespace platform::net {

inline constexpr int kCancelled = -999;
inline constexpr int kBadUrl = -1000;
inline constexpr int kTimedOut = -1001;
inline constexpr int kUnsupportedUrl = -1002;
inline constexpr int kCannotFindHost = -1003;
inline constexpr int kCannotConnectToHost = -1004;
inline constexpr int kNetworkConnectionLost = -1005;
// The numbering has gaps (no -1006, -1012 or -1013); describeError reports such codes as unknown.
inline constexpr int kTooManyRedirects = -1007;
inline constexpr int kResourceUnavailable = -1008;
inline constexpr int kNotConnectedToInternet = -1009;
inline constexpr int kRedirectToNonExistentLocation = -1010;
inline constexpr int kBadServerResponse = -1011;
inline constexpr int kZeroByteResource = -1014;
inline constexpr int kCannotDecodeContent = -1016;
inline constexpr int kFileDoesNotExist = -1100;
inline constexpr int kNoPermissionsToReadFile = -1102;
inline constexpr int kDataLengthExceedsMaximum = -1103;
inline constexpr int kSecureConnectionFailed = -1200;

// A short English description of a code.
std::string describeError(int code);

}  // namespace platform::net
