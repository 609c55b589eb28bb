/*
 * Routes encoded bytes to the PNG or JPEG decoder by signature, reads a picture's stated size
 * straight from its header, and implements RowTarget, the sink both decoders write rows into. For
 * each source row, in order, a decoder asks nextRow for a buffer, fills it and calls commitRow,
 * then calls take once at the end. Depending on the size rule and the orientation, rows land
 * directly in the bitmap, pass through one scratch row into their turned place, or feed a
 * resampler so an oversized picture never gets a full-size bitmap.
 */
#include "platform/image/Codecs.h"

namespace platform::image {

namespace detail {

RowTarget::RowTarget(int width, int height, bool fitCap, Orientation orientation)
    : width_(width), height_(height), orientation_(orientation) {
    // Over the cap with fitCap set, only a resampler and one scratch row are allocated; image_
    // stays empty until take.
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
    // The row index is clamped to the last row, so a decoder that delivers more rows than height
    // rewrites the last one instead of writing past the buffer.
    return image_.rgba.data() + static_cast<std::size_t>(std::min(row_, height_ - 1)) * width_ * 4;
}

void RowTarget::commitRow() {
    // Rows beyond the height are dropped, matching the clamp in nextRow.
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
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < length; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// The frame header's size: the first start-of-frame marker (C0-CF but C4, C8 and CC).
std::optional<std::pair<int, int>> jpegSize(std::string_view bytes) {
    // Scanning starts after the two-byte start-of-image marker; each segment is FF, a marker byte
    // and a two-byte length that counts itself but not the marker, so a length of 16 at offset 2
    // moves on to offset 20.
    std::size_t at = 2;
    // Nine bytes from at reach the end of the width field at at + 7, so every read below stays
    // inside the data.
    while (at + 9 <= bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[at]) != 0xFF) return std::nullopt;
        const auto marker = static_cast<std::uint8_t>(bytes[at + 1]);
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return std::pair{static_cast<int>(bigEndian(bytes, at + 7, 2)), static_cast<int>(bigEndian(bytes, at + 5, 2))};
        at += 2 + bigEndian(bytes, at + 2, 2);
    }
    return std::nullopt;
}
}  // namespace

std::optional<std::pair<int, int>> pictureSize(std::string_view bytes) {
    // A PNG's header chunk comes first: width and height right after its type.
    if (detail::looksLikePng(bytes)) {
        // Eight signature bytes, then the chunk's four-byte length and type, put the width at 16
        // and the height at 20, so 24 bytes are needed; values above 0x7FFFFFFF are refused so the
        // int casts stay non-negative.
        if (bytes.size() < 24) return std::nullopt;
        const auto width = bigEndian(bytes, 16, 4), height = bigEndian(bytes, 20, 4);
        if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return std::nullopt;
        return std::pair{static_cast<int>(width), static_cast<int>(height)};
    }
    if (detail::looksLikeJpeg(bytes)) return jpegSize(bytes);
    return std::nullopt;
}

std::optional<Image> decode(std::string_view bytes, std::size_t maxPixels) { return decodeWith(bytes, {maxPixels, false}); }

std::optional<Image> decodeFittingCap(std::string_view bytes, std::size_t maxSourcePixels) {
    return decodeWith(bytes, {maxSourcePixels, true});
}

}  // namespace platform::image
