#include "platform/media/CropEditor.h"

#include <cmath>

#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"

namespace platform::media {

void CropEditor::reset(bool) { ++resets_; }

std::pair<int, int> CropEditor::outputSize() const {
    if (!(outputWidth >= 1) || !(cropSize.width > 0) || !(cropSize.height > 0)) return {0, 0};
    const double width = std::floor(outputWidth);
    const double height = std::floor(outputWidth * cropSize.height / cropSize.width);
    if (!(height >= 1)) return {static_cast<int>(std::min(width, 8192.0)), 0};
    return image::fitWithinBitmapCap(width, height);
}

bool CropEditor::confirm() {
    if (!sourceImage || cropping_) return false;
    cropping_ = true;
    startTransformHook();
    const auto [width, height] = outputSize();
    std::weak_ptr<CropEditor> weak = std::static_pointer_cast<CropEditor>(shared_from_this());
    dispatchGlobal([weak, source = sourceImage, frame = cropSize, width, height] {
        Picture result = makePicture(cropCentred(*source, frame, width, height));
        performOnMain(
            [weak, result] {
                auto editor = weak.lock();
                if (!editor) return;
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
