// PNG through libpng. libpng reports errors by longjmp, so everything that
// must survive one lives in a heap-held state object created before setjmp.
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <memory>
#include <png.h>
#include <zlib.h>

#include "platform/image/Codecs.h"

namespace platform::image {
namespace {

using detail::RowTarget;

// Everything the read path touches across a longjmp. decodePng owns it through a unique_ptr made
// before setjmp, so the early return after an error still frees the bitmap, the row pointers, the
// row target and the libpng structs.
struct ReadState {
    std::string_view input;
    std::size_t offset = 0;
    std::unique_ptr<RowTarget> target;
    Image image;
    std::vector<png_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;

    // The info struct is passed only when one was created.
    ~ReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteState {
    std::string output;
    std::vector<png_const_bytep> rows;
    png_structp png = nullptr;
    png_infop info = nullptr;

    ~WriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// libpng's read callback copies the next `length` bytes of the in-memory input. A request past the
// end raises a libpng error, which longjmps to decodePng's setjmp, so nothing is copied. The
// offset never exceeds the size, so the subtraction cannot wrap.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (state->input.size() - state->offset < length) png_error(png, "truncated");
    std::memcpy(out, state->input.data() + state->offset, length);
    state->offset += length;
}

// Each block libpng writes is appended to the output string.
void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->output.append(reinterpret_cast<const char*>(data), length);
}

// Nothing needs flushing for an in-memory string.
void flushNothing(png_structp) {}

// Silences libpng's default printing to stderr; errors still longjmp.
void ignoreWarning(png_structp, png_const_charp) {}
// The message is dropped; control goes to the setjmp of whichever function created the struct, and
// that function returns none.
void failOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Every colour type and bit depth becomes 8-bit RGBA.
void requestRgba8(png_structp png, png_infop info) {
    // The colour type is read before png_read_update_info, which changes what info reports. For
    // example, a palette picture is expanded to RGB and gets an opaque alpha byte after each
    // pixel, and 16-bit grey with alpha is stripped to 8 bits and copied into three channels.
    const int colourType = png_get_color_type(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image deliver whole rows after all the interlace passes.
    png_set_interlace_handling(png);
    // After this, rowbytes reflects the transforms; decodePng requires it to equal width x 4.
    png_read_update_info(png, info);
}

// PNG lengths and check sums are big-endian. The caller guarantees four bytes at `at`.
std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The orientation of the file's eXIf chunk, which may come before or after the pixels
// (libpng reports only one before them); upright without one, or when its check sum fails.
Orientation chunkOrientation(std::string_view png) {
    // The walk starts after the signature. Example: a chunk at offset 8 with length 8 spans 12 + 8
    // = 20 bytes, so the next one starts at 28.
    constexpr std::size_t kSignature = 8, kFrame = 12;  // length, type ... check sum
    for (std::size_t at = kSignature; png.size() - at >= kFrame;) {
        const std::uint32_t length = bigEndian32(png, at);
        // A declared length that would run past the end stops the walk.
        if (length > png.size() - at - kFrame) break;
        const std::string_view typeAndData = png.substr(at + 4, 4 + length);
        if (typeAndData.starts_with("IEND")) break;
        if (typeAndData.starts_with("eXIf")) {
            // The check sum covers the type and the data, but not the length field.
            const auto sum = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size()));
            if (sum != bigEndian32(png, at + 8 + length)) return kUpright;
            // The data after the 4-byte type is handed over as the TIFF-headed EXIF block.
            return exifOrientation(typeAndData.substr(4));
        }
        at += kFrame + length;
    }
    return kUpright;
}

}  // namespace

namespace detail {

bool looksLikePng(std::string_view bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

// Reads the header, rejects sizes over the pixel budget, then either streams rows into a RowTarget
// or, for interlaced files, reads the whole bitmap and orients it afterwards.
std::optional<Image> decodePng(std::string_view bytes, SizeRule rule) {
    auto state = std::make_unique<ReadState>();
    state->input = bytes;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failOnError, ignoreWarning);
    if (state->png == nullptr) return std::nullopt;
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr) return std::nullopt;
    // Set only after both structs exist. From here on, every libpng failure lands back here and
    // returns none.
    if (setjmp(png_jmpbuf(state->png))) return std::nullopt;

    png_set_read_fn(state->png, state.get(), readFromMemory);
    // Bounds libpng itself enforces on the header and on ancillary chunks.
    png_set_user_limits(state->png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Caps how many ancillary chunks are cached and how much memory one chunk may take.
    png_set_chunk_cache_max(state->png, 1000);
    png_set_chunk_malloc_max(state->png, 8 * 1024 * 1024);
    png_read_info(state->png, state->info);

    const png_uint_32 width = png_get_image_width(state->png, state->info);
    const png_uint_32 height = png_get_image_height(state->png, state->info);
    // Checked before any pixel memory is allocated.
    if (!fitsBudget(width, height, rule.maxPixels)) return std::nullopt;
    const bool interlaced = png_get_interlace_type(state->png, state->info) != PNG_INTERLACE_NONE;
    // The raw bytes are scanned because the eXIf chunk may follow the pixel data.
    const Orientation orientation = chunkOrientation(bytes);
    requestRgba8(state->png, state->info);
    // Each destination row holds exactly width x 4 bytes, so any other row size is refused.
    if (png_get_rowbytes(state->png, state->info) != static_cast<std::size_t>(width) * 4) return std::nullopt;

    // Plain files stream one row at a time into the target, which applies orientation and scaling
    // as rows arrive, so the full source bitmap never has to exist.
    if (!interlaced) {
        state->target =
            std::make_unique<RowTarget>(static_cast<int>(width), static_cast<int>(height), rule.fitCap, orientation);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(state->png, state->target->nextRow(), nullptr);
            state->target->commitRow();
        }
        png_read_end(state->png, nullptr);
        return state->target->take();
    }
    // Interlaced rows arrive in passes, so the whole bitmap is needed at once.
    if (rule.fitCap && !withinBitmapCap(width, height)) return std::nullopt;
    // The bitmap and the row pointers live in the state so a longjmp cannot leak them.
    Image& image = state->image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    state->rows.resize(height);
    // Each row pointer points into the single contiguous RGBA buffer.
    for (png_uint_32 y = 0; y < height; ++y) state->rows[y] = image.rgba.data() + static_cast<std::size_t>(y) * width * 4;
    png_read_image(state->png, state->rows.data());
    png_read_end(state->png, nullptr);
    return applyOrientation(std::move(state->image), orientation);
}

}  // namespace detail

// Always writes 8-bit RGBA, not interlaced.
std::optional<std::string> encodePng(const Image& image) {
    if (!image.isWellFormed()) return std::nullopt;
    auto state = std::make_unique<WriteState>();
    state->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failOnError, ignoreWarning);
    if (state->png == nullptr) return std::nullopt;
    state->info = png_create_info_struct(state->png);
    if (state->info == nullptr) return std::nullopt;
    if (setjmp(png_jmpbuf(state->png))) return std::nullopt;

    png_set_write_fn(state->png, state.get(), writeToMemory, flushNothing);
    png_set_IHDR(state->png, state->info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    // One pointer per row into the image's buffer.
    state->rows.resize(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        state->rows[static_cast<std::size_t>(y)] = image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4;
    // png_write_image takes non-const rows but only reads them.
    png_write_image(state->png, const_cast<png_bytepp>(state->rows.data()));
    png_write_end(state->png, nullptr);
    return std::move(state->output);
}

}  // namespace platform::image
