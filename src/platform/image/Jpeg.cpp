// JPEG through libjpeg-turbo. The default error handler calls exit(); ours
// longjmps back instead, so state that must survive lives on the heap.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jerror.h>
#include <jpeglib.h>

#include "platform/image/Codecs.h"

namespace platform::image {
namespace {

using detail::RowTarget;
using detail::SizeRule;

// The library's error struct comes first so the jpeg_error_mgr pointer stored in cinfo->err can be
// cast back to the whole ErrorManager in the callbacks.
struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf jump{};
    bool truncated = false;
};

// Jumps back to the setjmp in decodeJpeg or encodeJpeg, which then returns nullopt; the state is
// owned by a unique_ptr made before setjmp, so that return releases it.
[[noreturn]] void errorExit(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(errors->jump, 1);
}

// Warnings are not printed; running out of data is remembered, since the
// library would otherwise pad the picture with grey and call it a success.
void emitMessage(j_common_ptr cinfo, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Negative levels are warnings; only the end-of-data warning is recorded, and decodeJpeg
    // checks the flag after each row and after finishing.
    if (level < 0 && errors->base.msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

// Replaces the library's printing of messages, so nothing is written to the console.
void outputNothing(j_common_ptr) {}

void installErrorManager(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = errorExit;
    errors.base.emit_message = emitMessage;
    errors.base.output_message = outputNothing;
}

struct DecodeState {
    ErrorManager errors;
    jpeg_decompress_struct cinfo{};
    bool created = false;
    // The row target and the ink row live here, not on the stack, so an error jump still frees
    // them together with the state.
    std::unique_ptr<detail::RowTarget> target;
    std::vector<std::uint8_t> row;

    // created is set only once jpeg_create_decompress has run, so the destructor destroys only a
    // struct the library initialised.
    ~DecodeState() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

struct EncodeState {
    ErrorManager errors;
    jpeg_compress_struct cinfo{};
    bool created = false;
    // Set by the library's memory destination, which allocates the output with malloc; the
    // destructor frees it, also after an error jump.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;

    ~EncodeState() {
        if (created) jpeg_destroy_compress(&cinfo);
        std::free(buffer);
    }
};

// The orientation of the first EXIF segment (APP1 starting "Exif\0\0"); upright without one.
Orientation savedOrientation(const jpeg_decompress_struct& cinfo) {
    constexpr std::string_view kExifHeader("Exif\0\0", 6);
    // Only APP1 segments are in the list, since decodeJpeg saves no other markers; the first one
    // with the EXIF header decides and later ones are ignored.
    for (auto* marker = cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker != JPEG_APP0 + 1) continue;
        const std::string_view data(reinterpret_cast<const char*>(marker->data), marker->data_length);
        if (data.substr(0, kExifHeader.size()) == kExifHeader) return exifOrientation(data.substr(kExifHeader.size()));
    }
    return kUpright;
}

bool isInkBased(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Four-channel ink files from desktop tools store inverted values.
void inkRowToRgba(const std::uint8_t* ink, std::uint8_t* rgba, int width) {
    for (int x = 0; x < width; ++x, ink += 4, rgba += 4) {
        const int k = ink[3];
        // Each channel is scaled by the fourth; with 200 and k 128 the result is 200 * 128 / 255 =
        // 100.
        for (int c = 0; c < 3; ++c) rgba[c] = static_cast<std::uint8_t>(ink[c] * k / 255);
        rgba[3] = 0xFF;
    }
}

}  // namespace

namespace detail {

bool looksLikeJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF;
}

// The smallest scale n/8 (n = 1..8) at which the decoder's output still covers
// the capped size, so the resampler does the rest.
void chooseScale(jpeg_decompress_struct& cinfo) {
    // For a picture 16000 wide fitted to 7000, n = 3 gives 6000, which is short, and n = 4 gives
    // 8000, which covers it, so the decoder emits 8000 and the resampler shrinks the rest.
    const auto [w, h] = fitWithinBitmapCap(cinfo.image_width, cinfo.image_height);
    for (unsigned n = 1; n <= 8; ++n) {
        if (static_cast<std::uint64_t>(cinfo.image_width) * n >= static_cast<std::uint64_t>(w) * 8 &&
            static_cast<std::uint64_t>(cinfo.image_height) * n >= static_cast<std::uint64_t>(h) * 8) {
            cinfo.scale_num = n;
            cinfo.scale_denom = 8;
            return;
        }
    }
}

std::optional<Image> decodeJpeg(std::string_view bytes, SizeRule rule) {
    // All decoder state sits in one heap block, so nothing depends on locals that change between
    // setjmp and a jump.
    auto state = std::make_unique<DecodeState>();
    jpeg_decompress_struct& cinfo = state->cinfo;
    cinfo.err = &state->errors.base;
    installErrorManager(state->errors);
    // Every library error lands here through errorExit.
    if (setjmp(state->errors.jump)) return std::nullopt;

    jpeg_create_decompress(&cinfo);
    state->created = true;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    // APP1 segments are kept (a segment holds at most 64 KiB) for the EXIF orientation.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return std::nullopt;
    // The budget is checked against the header's size, before any pixel memory is allocated.
    if (!fitsBudget(cinfo.image_width, cinfo.image_height, rule.maxPixels)) return std::nullopt;
    // Bounds the library's own working memory (progressive files buffer coefficients).
    cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::size_t>(rule.maxPixels, 64'000'000) * 16);
    // Scaling applies only to a picture beyond the cap with fitCap set; otherwise the output is
    // full size.
    if (rule.fitCap && !withinBitmapCap(cinfo.image_width, cinfo.image_height)) chooseScale(cinfo);

    const bool ink = isInkBased(cinfo.jpeg_color_space);
    // Ink files are decoded as four ink channels and converted row by row; all other files decode
    // straight to RGBA.
    cinfo.out_color_space = ink ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // Any count other than four output channels is refused, since every row buffer is sized at
    // four bytes a pixel.
    if (cinfo.output_components != 4) return std::nullopt;

    const int width = static_cast<int>(cinfo.output_width);
    // Built from the output size, which chooseScale has already reduced, so the resampler receives
    // the scaled rows.
    state->target =
        std::make_unique<RowTarget>(width, static_cast<int>(cinfo.output_height), rule.fitCap, savedOrientation(cinfo));
    state->row.resize(static_cast<std::size_t>(width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        std::uint8_t* target = state->target->nextRow();
        // Ink rows go through state->row and are converted into the target buffer; RGBA rows are
        // written straight into it.
        JSAMPROW rows[1] = {ink ? state->row.data() : target};
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) return std::nullopt;
        if (ink) inkRowToRgba(state->row.data(), target, width);
        // A truncated file stops here instead of finishing with padded rows.
        if (state->errors.truncated) return std::nullopt;
        state->target->commitRow();
    }
    jpeg_finish_decompress(&cinfo);
    if (state->errors.truncated) return std::nullopt;
    return state->target->take();
}

}  // namespace detail

std::optional<std::string> encodeJpeg(const Image& image, double quality) {
    if (!image.isWellFormed()) return std::nullopt;
    auto state = std::make_unique<EncodeState>();
    jpeg_compress_struct& cinfo = state->cinfo;
    cinfo.err = &state->errors.base;
    installErrorManager(state->errors);
    if (setjmp(state->errors.jump)) return std::nullopt;

    jpeg_create_compress(&cinfo);
    state->created = true;
    jpeg_mem_dest(&cinfo, &state->buffer, &state->size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    // NaN counts as 0, and the quality becomes a percentage of at least 1, so 0.855 gives 86 and 0
    // gives 1.
    const double clamped = std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 1.0);
    jpeg_set_quality(&cinfo, std::max(1, static_cast<int>(std::lround(clamped * 100))), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library's row type is non-const, hence the cast; source rows are width times four
        // bytes apart, and the alpha channel of the RGBA input is not stored.
        JSAMPROW rows[1] = {const_cast<std::uint8_t*>(image.rgba.data() + stride * cinfo.next_scanline)};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return std::string(reinterpret_cast<const char*>(state->buffer), state->size);
}

}  // namespace platform::image
