/*
 * Builds the picker as a navigation stack rooted at one source screen and reports the user's
 * choice to a weakly held delegate. pick and cancel act only while the picker is presented with
 * that root screen on top. Notices of screens about to be shown go to the delegate only once
 * presentation has begun, and the root screen's notice is sent at that moment.
 */
#include "platform/media/ImagePicker.h"

#include "platform/device/DeviceInfo.h"

namespace platform::media {

namespace {

// The picker's first screen: the library's albums or the camera's viewfinder.
class SourceScreen : public ui::ViewController {
public:
    explicit SourceScreen(SourceType source) : source(source) {}
    std::string kind() const override { return source == SourceType::Camera ? "camera" : "library"; }
    SourceType source;
};

}  // namespace

std::shared_ptr<ImagePicker> ImagePicker::create() {
    // The constructor is private, so std::make_shared cannot reach it.
    auto picker = std::shared_ptr<ImagePicker>(new ImagePicker());
    picker->push(std::make_shared<SourceScreen>(SourceType::PhotoLibrary), false);
    return picker;
}

bool ImagePicker::isSourceTypeAvailable(SourceType source) {
    return source == SourceType::PhotoLibrary || device::DeviceInfo::current().hasCamera;
}

void ImagePicker::setSourceType(SourceType source) {
    source_ = source;
    // The root screen is updated only while it is still the source screen.
    if (auto first = std::dynamic_pointer_cast<SourceScreen>(viewControllers().front())) first->source = source;
}

bool ImagePicker::onFirstScreen() const { return presentingViewController() && viewControllers().size() == 1; }

bool ImagePicker::pick(const Picture& picture) {
    if (!onFirstScreen() || !picture) return false;
    auto delegate = delegate_.lock();
    if (!delegate) return false;
    // With editing on, the edited picture is the chosen picture itself.
    delegate->didFinishPickingMedia(*this, PickedMedia{picture, allowsEditing ? picture : nullptr});
    return true;
}

bool ImagePicker::cancel() {
    if (!onFirstScreen()) return false;
    // Counts as handled even when no delegate is left to tell.
    if (auto delegate = delegate_.lock()) delegate->didCancelPicking(*this);
    return true;
}

void ImagePicker::willBePresented(bool animated) {
    presenting_ = true;
    // The root screen was pushed at creation, before presenting_ was set, so its notice is sent
    // here.
    willShowViewController(viewControllers().front(), animated);
}

void ImagePicker::willShowViewController(const std::shared_ptr<ui::ViewController>& screen, bool animated) {
    // The root screen is shown only once the picker is presented.
    if (!presenting_ || !screen) return;
    if (auto delegate = delegate_.lock()) delegate->willShowViewController(*this, *screen, animated);
}

}  // namespace platform::media
