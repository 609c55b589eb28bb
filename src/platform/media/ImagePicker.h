#pragma once
// The image picker: a navigation stack whose first screen is the photo library
// or the camera. The app presents it, listens as its delegate and dismisses it;
// the driver face plays the user choosing a picture or cancelling.
#include <memory>
#include <string>

#include "platform/media/Picture.h"
#include "platform/ui/NavigationController.h"

namespace platform::media {

enum class SourceType { PhotoLibrary, Camera };

struct PickedMedia {
    Picture originalImage;
    Picture editedImage;  // only when editing is on
};

class ImagePicker;

class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void didFinishPickingMedia(ImagePicker& picker, const PickedMedia& media) = 0;
    virtual void didCancelPicking(ImagePicker& picker) = 0;
    // Asked before each screen of the picker is shown.
    virtual void willShowViewController(ImagePicker& /*picker*/, ui::ViewController& /*screen*/, bool /*animated*/) {}
};

class ImagePicker : public ui::NavigationController {
public:
    static std::shared_ptr<ImagePicker> create();
    // The camera is there when the device has one; the library always is.
    static bool isSourceTypeAvailable(SourceType source);

    std::string kind() const override { return "imagepicker"; }

    SourceType sourceType() const { return source_; }
    void setSourceType(SourceType source);
    bool allowsEditing = false;
    void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Driver face: the user chooses (or takes) a picture, or cancels. Both need
    // the picker presented and its first screen on top.
    bool pick(const Picture& picture);
    bool cancel();
    bool onFirstScreen() const;

protected:
    void willBePresented(bool animated) override;
    void willShowViewController(const std::shared_ptr<ui::ViewController>& screen, bool animated) override;

private:
    ImagePicker() = default;
    SourceType source_ = SourceType::PhotoLibrary;
    std::weak_ptr<ImagePickerDelegate> delegate_;
    bool presenting_ = false;
};

}  // namespace platform::media
