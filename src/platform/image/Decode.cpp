#include "platform/image/Codecs.h"

namespace platform::image {

namespace detail {

RowTarget::RowTarget(int width, int height, bool fitCap, Orientation orientation)
    : width_(width), height_(height), orientation_(orientation) {
    if (fitCap && !withinBitmapCap(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        const auto [w, h] = fitWithinBitmapCap(width, height);
        resampler_ = std::make_unique<RowResampler>(width, height, w, h);
        scratch_.resize(static_cast<std::size_t>(width) * 4);
        return;
    }
    const bool swap = swapsSides(orientation);
    image_ = Image{swap ? height : width, swap ? width : height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    // A turned or mirrored picture takes each row through a scratch row into its place.
    if (orientation != kUpright) scratch_.resize(static_cast<std::size_t>(width) * 4);
}

std::uint8_t* RowTarget::nextRow() {
    if (!scratch_.empty()) return scratch_.data();
    return image_.rgba.data() + static_cast<std::size_t>(std::min(row_, height_ - 1)) * width_ * 4;
}

void RowTarget::commitRow() {
    if (row_ >= height_) return;
    if (resampler_) resampler_->addRow(scratch_.data());
    else if (!scratch_.empty()) placeRow(image_, scratch_.data(), row_, width_, height_, orientation_);
    ++row_;
}

// The capped picture is turned once it is whole: it is at most the cap's size.
Image RowTarget::take() { return resampler_ ? applyOrientation(resampler_->take(), orientation_) : std::move(image_); }

}  // namespace detail

namespace {
std::optional<Image> decodeWith(std::string_view bytes, detail::SizeRule rule) {
    if (detail::looksLikePng(bytes)) return detail::decodePng(bytes, rule);
    if (detail::looksLikeJpeg(bytes)) return detail::decodeJpeg(bytes, rule);
    return std::nullopt;
}
}  // namespace

std::optional<Image> decode(std::string_view bytes, std::size_t maxPixels) { return decodeWith(bytes, {maxPixels, false}); }

std::optional<Image> decodeFittingCap(std::string_view bytes, std::size_t maxSourcePixels) {
    return decodeWith(bytes, {maxSourcePixels, true});
}

}  // namespace platform::image
