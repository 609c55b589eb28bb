// "catpic": the picker (library, or camera), the crop editor when the page gave
// both sizes, and the hand-over of the picture to the upload.
#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/ui/NavigationController.h"
#include "web/ImageEditor.h"
#include "web/ImageResize.h"
#include "web/QLBWebViewController.h"

namespace media = platform::media;
namespace ui = platform::ui;

// The result is read again at every use (here, in didFinishPickingMedia and in the editor's done
// callback), so it reflects imgWidth and imgHeight as they stand at that moment, not as they were
// when the gallery opened.
bool QLBWebViewController::cropSizesGiven() const {
    // Sizes no bitmap may have count as none given.
    return imgWidth != 0 && imgHeight != 0 && platform::image::withinBitmapCap(imgWidth, imgHeight);
}

void QLBWebViewController::openGallery() {
    // The page's reloadloading() runs before the picker is presented.
    webView()->stringByEvaluatingJavaScript("javascript:reloadloading()");
    // This replaces any earlier picker. The new one stays held in picker_library_ until a
    // dismissal callback resets it.
    picker_library_ = media::ImagePicker::create();
    picker_library_->setSourceType(media::SourceType::PhotoLibrary);
    // Picking from the library has no built-in editing. When sizes are given, the crop is done by
    // the ImageEditor that didFinishPickingMedia pushes.
    picker_library_->allowsEditing = false;
    picker_library_->setDelegate(self());
    presentViewController(picker_library_, true);
    // The picker is shown even without crop sizes. Only the editor setup is skipped, and a pick
    // then goes straight to the upload.
    if (!cropSizesGiven()) return;

    imageEditor = ImageEditor::create("ImageEditor");
    const double scale = platform::device::DeviceInfo::current().screenScale;
    // The crop frame is in points and the output width in pixels. For example, 600×400 on a
    // scale-2 screen gives a 300×200 crop, with outputWidth staying 600.
    imageEditor->cropSize = {static_cast<float>(imgWidth) / scale, static_cast<float>(imgHeight) / scale};
    imageEditor->outputWidth = imgWidth;
    // The editor keeps this callback, and the page keeps the editor. Both captures are weak so
    // neither keeps the other alive.
    std::weak_ptr<QLBWebViewController> weak = self();
    std::weak_ptr<ImageEditor> weakEditor = imageEditor;
    imageEditor->doneCallback = [weak, weakEditor](media::Picture picture, bool cancelled) {
        auto page = weak.lock();
        if (!page) return;
        if (cancelled) {
            // On cancel the page's closepic() runs and nothing is uploaded.
            page->webView()->stringByEvaluatingJavaScript("javascript:closepic()");
        } else {
            // A result the bitmap cap shrank is held against the page's size shrunk alike,
            // so the cap never changes its proportions nor whether it is stretched.
            const auto editor = weakEditor.lock();
            // If the editor is already gone, a default fit is used for the page's sizes.
            const auto fit = editor ? editor->resultFit() : platform::image::BitmapFit{};
            const int wantedWidth = fit.side(page->imgWidth), wantedHeight = fit.side(page->imgHeight);
            // A null picture counts as 0×0, so with sizes given it always takes the resize branch.
            const int width = picture ? picture->width : 0;
            const int height = picture ? picture->height : 0;
            // A smaller result is stretched to the page's size; a larger one is kept.
            if (page->cropSizesGiven() && (static_cast<float>(width) < static_cast<float>(wantedWidth) ||
                                           static_cast<float>(height) < static_cast<float>(wantedHeight)))
                picture = media::makePicture(
                    resizeImageToSize(picture ? *picture : platform::image::Image{}, wantedWidth, wantedHeight));
            // imageUpload sends synchronously, so the upload ends before the dismissal starts.
            page->imageUpload(picture);
        }
        // Both outcomes dismiss the picker. The picker is released only once the dismissal
        // finishes, and only if the page still exists.
        page->dismissViewController(true, [weak] {
            if (auto later = weak.lock()) later->picker_library_.reset();
        });
    };
}

// The camera button goes only on the first screen of a library picker, and only when the device
// has a camera.
void QLBWebViewController::willShowViewController(media::ImagePicker&, ui::ViewController& screen, bool) {
    platform::log("willShowViewController");
    if (!picker_library_ || picker_library_->sourceType() != media::SourceType::PhotoLibrary) return;
    if (picker_library_->viewControllers().size() != 1) return;
    if (!media::ImagePicker::isSourceTypeAvailable(media::SourceType::Camera)) return;
    auto camera = std::make_shared<ui::BarButtonItem>();
    camera->systemItem = "camera";
    std::weak_ptr<QLBWebViewController> weak = self();
    camera->action = [weak] {
        if (auto page = weak.lock()) page->changeToSourceCamera();
    };
    // This replaces whatever left buttons that screen had.
    screen.navigationItem().leftItems = {camera};
}

void QLBWebViewController::changeToSourceCamera() {
    // The presented picker is switched to the camera in place. Without a picker this does nothing.
    if (picker_library_) picker_library_->setSourceType(media::SourceType::Camera);
}

void QLBWebViewController::openCamera() {
    picker_library_ = media::ImagePicker::create();
    picker_library_->setSourceType(media::SourceType::Camera);
    // The camera keeps its built-in editing. No crop editor is set up here.
    picker_library_->allowsEditing = true;
    picker_library_->setDelegate(self());
    presentViewController(picker_library_, true);
}

void QLBWebViewController::didFinishPickingMedia(media::ImagePicker& picker, const media::PickedMedia& media) {
    // The original image is taken, not an edited one.
    const media::Picture picture = media.originalImage;
    // The editor is pushed onto the picker's own stack, so the picker stays presented. The
    // editor's doneCallback then uploads and dismisses.
    if (cropSizesGiven() && imageEditor) {
        imageEditor->sourceImage = picture;
        imageEditor->previewImage = nullptr;
        // The editor is cleared and reset before it shows the new source image.
        imageEditor->reset(false);
        picker.push(imageEditor, true);
        return;
    }
    // The strong capture keeps the page alive until the dismissal ends. The upload happens only
    // after that.
    dismissViewController(true, [page = self(), picture] {
        page->picker_library_.reset();
        page->imageUpload(picture);
    });
}

void QLBWebViewController::didCancelPicking(media::ImagePicker&) {
    // The picker is released first, then the page is told through closepic().
    dismissViewController(true, [page = self()] {
        page->picker_library_.reset();
        page->webView()->stringByEvaluatingJavaScript("javascript:closepic()");
    });
}
