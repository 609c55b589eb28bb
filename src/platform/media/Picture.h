#pragma once
// A picture as the UI kinds hand it around: an immutable shared bitmap (scale 1).
#include <memory>

#include "platform/image/Image.h"

namespace platform::media {

using Picture = std::shared_ptr<const image::Image>;

inline Picture makePicture(image::Image image) { return std::make_shared<const image::Image>(std::move(image)); }

}  // namespace platform::media
