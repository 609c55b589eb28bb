#pragma once
// The picture crop editor: shows a source picture under a crop frame of a given
// size in points and, when the user confirms, makes the cropped picture at a
// given output width on a background queue. The driver face plays the user
// confirming or cancelling; the user's pan and zoom are not modelled, so the
// crop is always of the untransformed state (the source filling the frame,
// centred).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/media/Picture.h"
#include "platform/ui/ViewController.h"

namespace platform::media {

struct Size {
    double width = 0;
    double height = 0;
};

class CropEditor : public ui::ViewController {
public:
    using DoneCallback = std::function<void(Picture picture, bool cancelled)>;

    explicit CropEditor(std::string layoutName) : layoutName_(std::move(layoutName)) {}
    std::string kind() const override { return "cropeditor"; }
    const std::string& layoutName() const { return layoutName_; }

    Picture sourceImage;
    Picture previewImage;  // none: made from the source
    Size cropSize{320, 320};
    double outputWidth = 0;
    double minimumScale = 1;
    double maximumScale = 1;
    bool rotateEnabled = true;
    DoneCallback doneCallback;

    // Back to the untransformed state.
    void reset(bool animated);
    int resetCount() const { return resets_; }

    // The result's pixel size: output width by output width x crop height / crop
    // width (fraction dropped); a size beyond the bitmap cap becomes the largest
    // within it with the same proportions.
    std::pair<int, int> outputSize() const;
    // How the cap shrank the latest confirmed crop (factor 1 when it fit): the
    // same fit scales any size in proportion to that result.
    const image::BitmapFit& resultFit() const { return resultFit_; }

    // Driver face. Confirm: start hook, the crop on the global queue, then on the
    // main thread the done closure and the end hook. False without a source or
    // while a crop is under way. `handedBack`: the result has exactly this pixel
    // size instead of outputSize() (the caller keeps it within the bitmap cap).
    bool confirm(std::optional<std::pair<int, int>> handedBack = std::nullopt);
    void cancel();
    bool cropping() const { return cropping_; }

protected:
    virtual void startTransformHook() {}
    virtual void endTransformHook() {}

private:
    std::string layoutName_;
    int resets_ = 0;
    bool cropping_ = false;
    image::BitmapFit resultFit_;
};

// The centred part of a picture with the proportions of `frame`, drawn at width x height.
image::Image cropCentred(const image::Image& source, Size frame, int width, int height);

}  // namespace platform::media
