/*
 * Reads the orientation value from an EXIF TIFF block and redraws stored pixels the way they are
 * meant to be shown. exifOrientation walks the first directory with bounds-checked reads in the
 * block's own byte order and falls back to upright whenever a field does not fit. placeRow maps
 * one source row into a bitmap already sized for the turned picture. RowTarget calls it row by row
 * as a decoder delivers rows, and applyOrientation runs it over a whole stored picture.
 */
#include "platform/image/Orientation.h"

#include <cstring>

namespace platform::image {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kEntryBytes = 12;

// Reads the TIFF block's integers in its own byte order, bounds-checked.
class TiffReader {
public:
    TiffReader(std::string_view bytes, bool littleEndian) : bytes_(bytes), little_(littleEndian) {}
    // Offsets are 64-bit, so a 32-bit offset from the file plus a size cannot wrap around.
    bool has(std::uint64_t offset, std::uint64_t size) const { return offset + size <= bytes_.size(); }
    std::uint32_t read(std::uint64_t offset, int size) const {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Little-endian data is read from its last byte to its first, so the bytes 01 02 give
            // 0x0201.
            const auto byte = static_cast<std::uint8_t>(bytes_[offset + (little_ ? size - 1 - i : i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    std::string_view bytes_;
    bool little_;
};

}  // namespace

Orientation exifOrientation(std::string_view tiff) {
    if (tiff.size() < 8) return kUpright;
    const auto order = tiff.substr(0, 2);
    if (order != "II" && order != "MM") return kUpright;
    const TiffReader reader(tiff, order == "II");
    // After the two order bytes come the magic number 42 and the four-byte offset of the first
    // directory.
    if (reader.read(2, 2) != 42) return kUpright;
    const std::uint64_t directory = reader.read(4, 4);
    if (!reader.has(directory, 2)) return kUpright;
    const std::uint32_t entries = reader.read(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // A directory is a two-byte count followed by 12-byte entries holding tag, type, count and
        // value.
        const std::uint64_t entry = directory + 2 + i * kEntryBytes;
        if (!reader.has(entry, kEntryBytes)) break;
        if (reader.read(entry, 2) != kOrientationTag) continue;
        if (reader.read(entry + 2, 2) != kShortType || reader.read(entry + 4, 4) < 1) return kUpright;
        // A short value sits in the first two bytes of the value field; only 1 to 8 are accepted.
        const auto value = static_cast<Orientation>(reader.read(entry + 8, 2));
        return value >= 1 && value <= 8 ? value : kUpright;
    }
    return kUpright;
}

void placeRow(Image& target, const std::uint8_t* row, int y, int width, int height, Orientation orientation) {
    const auto pixel = [&](int tx, int ty) {
        return target.rgba.data() + (static_cast<std::size_t>(ty) * target.width + tx) * 4;
    };
    // Where the source pixel (x, y) appears.
    for (int x = 0; x < width; ++x) {
        int tx = x, ty = y;
        switch (orientation) {
            case 2: tx = width - 1 - x; break;
            case 3: tx = width - 1 - x; ty = height - 1 - y; break;
            case 4: ty = height - 1 - y; break;
            case 5: tx = y; ty = x; break;
            // For a 4 x 3 picture under orientation 6 the target is 3 wide, and source pixel (0,
            // 0) lands at (2, 0).
            case 6: tx = height - 1 - y; ty = x; break;
            case 7: tx = height - 1 - y; ty = width - 1 - x; break;
            case 8: tx = y; ty = width - 1 - x; break;
            default: break;
        }
        std::memcpy(pixel(tx, ty), row + static_cast<std::size_t>(x) * 4, 4);
    }
}

Image applyOrientation(Image stored, Orientation orientation) {
    // Upright, unknown values and malformed pictures come back unchanged.
    if (orientation == kUpright || orientation < 1 || orientation > 8 || !stored.isWellFormed()) return stored;
    const bool swap = swapsSides(orientation);
    Image shown{swap ? stored.height : stored.width, swap ? stored.width : stored.height,
                std::vector<std::uint8_t>(stored.rgba.size())};
    const std::size_t stride = static_cast<std::size_t>(stored.width) * 4;
    for (int y = 0; y < stored.height; ++y)
        placeRow(shown, stored.rgba.data() + stride * y, y, stored.width, stored.height, orientation);
    return shown;
}

}  // namespace platform::image
