/*
 * Turns load error codes into short English text for failure messages. A code with no case here
 * gets a generic text that carries its number.
 */
#include "platform/net/Errors.h"

namespace platform::net {

std::string describeError(int code) {
    switch (code) {
        case 0: return "no error";
        case kCancelled: return "cancelled";
        case kBadUrl: return "bad URL";
        case kTimedOut: return "the request timed out";
        case kUnsupportedUrl: return "unsupported URL";
        case kCannotFindHost: return "a server with the specified hostname could not be found";
        case kCannotConnectToHost: return "could not connect to the server";
        case kNetworkConnectionLost: return "the network connection was lost";
        case kTooManyRedirects: return "too many HTTP redirects";
        case kResourceUnavailable: return "the resource is unavailable";
        case kNotConnectedToInternet: return "the Internet connection appears to be offline";
        case kRedirectToNonExistentLocation: return "redirect to a non-existent location";
        case kBadServerResponse: return "bad server response";
        case kZeroByteResource: return "zero byte resource";
        case kCannotDecodeContent: return "cannot decode content";
        case kFileDoesNotExist: return "the requested file does not exist";
        case kNoPermissionsToReadFile: return "no permission to read the file";
        case kDataLengthExceedsMaximum: return "resource exceeds maximum size";
        case kSecureConnectionFailed: return "a secure connection could not be made";
        // For example, -1006 has no constant and gives "unknown error -1006".
        default: return "unknown error " + std::to_string(code);
    }
}

}  // namespace platform::net
