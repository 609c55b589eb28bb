#include "platform/image/Codecs.h"

namespace platform::image {

std::optional<Image> decode(std::string_view bytes, std::size_t maxPixels) {
    if (detail::looksLikePng(bytes)) return detail::decodePng(bytes, maxPixels);
    if (detail::looksLikeJpeg(bytes)) return detail::decodeJpeg(bytes, maxPixels);
    return std::nullopt;
}

}  // namespace platform::image
