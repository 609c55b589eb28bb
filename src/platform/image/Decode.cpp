#include "platform/image/Codecs.h"

namespace platform::image {

namespace detail {

RowTarget::RowTarget(int width, int height, bool fitCap) : width_(width), height_(height) {
    if (fitCap && !withinBitmapCap(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height))) {
        const auto [w, h] = fitWithinBitmapCap(width, height);
        resampler_ = std::make_unique<RowResampler>(width, height, w, h);
        scratch_.resize(static_cast<std::size_t>(width) * 4);
        return;
    }
    image_ = Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
}

std::uint8_t* RowTarget::nextRow() {
    if (resampler_) return scratch_.data();
    return image_.rgba.data() + static_cast<std::size_t>(std::min(row_, height_ - 1)) * width_ * 4;
}

void RowTarget::commitRow() {
    if (row_ >= height_) return;
    ++row_;
    if (resampler_) resampler_->addRow(scratch_.data());
}

Image RowTarget::take() { return resampler_ ? resampler_->take() : std::move(image_); }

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
