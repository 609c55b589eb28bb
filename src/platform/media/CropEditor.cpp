/*
 * Works out the size of the cropped picture and makes it away from the main thread. outputSize
 * takes the output width and the crop frame's proportions and shrinks the result to fit the bitmap
 * cap. confirm captures the source and the sizes, crops on the global queue, and delivers the
 * result on the main thread through a weak pointer, so an editor that is already gone is skipped.
 * cropping_ refuses a second confirm until the first one's result has been delivered. cropCentred
 * picks the largest centred region with the frame's proportions and resamples it.
 */
#include "platform/media/CropEditor.h"

#include <cmath>
#include <optional>

#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"

namespace platform::media {

// Only counts calls; there is no transform state to restore.
void CropEditor::reset(bool) { ++resets_; }

namespace {

// Output width by output width x crop height / crop width, fractions dropped;
// none when no picture of that size can be made.
std::optional<std::pair<double, double>> fullOutputSize(double outputWidth, Size cropSize) {
    // The negated comparisons also reject NaN. Example: output width 640.7 with a 320x240 frame
    // gives 640 by floor(640.7 x 0.75 = 480.525) = 480.
    if (!(outputWidth >= 1) || !(cropSize.width > 0) || !(cropSize.height > 0)) return std::nullopt;
    return std::pair{std::floor(outputWidth), std::floor(outputWidth * cropSize.height / cropSize.width)};
}

}  // namespace

std::pair<int, int> CropEditor::outputSize() const {
    const auto full = fullOutputSize(outputWidth, cropSize);
    if (!full) return {0, 0};
    const auto [width, height] = *full;
    // A very wide frame can floor the height to 0; the width is still reported, clamped to the
    // side cap.
    if (!(height >= 1)) return {static_cast<int>(std::min<double>(width, image::kMaxBitmapSide)), 0};
    return image::fitWithinBitmapCap(width, height);
}

bool CropEditor::confirm(std::optional<std::pair<int, int>> handedBack) {
    if (!sourceImage || cropping_) return false;
    cropping_ = true;
    startTransformHook();
    // A handed-back size is used as given, without capping.
    const auto [width, height] = handedBack.value_or(outputSize());
    const auto full = fullOutputSize(outputWidth, cropSize);
    // The fit records the cap's shrink only for the computed size; a handed-back size leaves the
    // default fit.
    resultFit_ = full && !handedBack ? image::bitmapCapFit(full->first, full->second) : image::BitmapFit{};
    // The queued work holds the editor only weakly, while the captured source picture stays alive
    // until the crop ends.
    std::weak_ptr<CropEditor> weak = std::static_pointer_cast<CropEditor>(shared_from_this());
    dispatchGlobal([weak, source = sourceImage, frame = cropSize, width, height] {
        Picture result = makePicture(cropCentred(*source, frame, width, height));
        performOnMain(
            [weak, result] {
                auto editor = weak.lock();
                if (!editor) return;
                // Cleared before the callback, so the callback may confirm again.
                editor->cropping_ = false;
                if (editor->doneCallback) editor->doneCallback(result, false);
                editor->endTransformHook();
            },
            false);
    });
    return true;
}

void CropEditor::cancel() {
    if (doneCallback) doneCallback(nullptr, true);
}

image::Image cropCentred(const image::Image& source, Size frame, int width, int height) {
    if (width <= 0 || height <= 0 || !source.isWellFormed() || !(frame.width > 0) || !(frame.height > 0))
        return image::Image{};
    // Example: a 400x300 source with a square frame first tries 400x400, which is too tall, so it
    // becomes 300x300 placed at (50, 0).
    const double aspect = frame.width / frame.height;
    double regionWidth = source.width;
    double regionHeight = regionWidth / aspect;
    if (regionHeight > source.height) {
        regionHeight = source.height;
        regionWidth = regionHeight * aspect;
    }
    const int w = std::max(1, static_cast<int>(std::lround(regionWidth)));
    const int h = std::max(1, static_cast<int>(std::lround(regionHeight)));
    return image::resizeRegion(source, {(source.width - w) / 2, (source.height - h) / 2, w, h}, width, height);
}

}  // namespace platform::media
