#pragma once
// The page container: one screen showing one page of the mobile site in a web
// view, with a native frame around it (title bar, progress bar, pull to
// refresh, offline page, network status) and the bridge the page talks to.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/ByteBudget.h"
#include "platform/device/LocationService.h"
#include "platform/media/ImagePicker.h"
#include "platform/ui/Widgets.h"
#include "platform/web/ProgressTracker.h"
#include "web/WebPageController.h"

class TVKCallbackURL;
class ImageEditor;

// Title bar modes.
enum TitlePos : std::int32_t {
    TitlePosTitle = 0,
    TitlePosMyInfo = 1,
    TitlePosBackShare = 2,
    TitlePosBack = 3,
};

class QLBWebViewController : public WebPageController,
                             public platform::media::ImagePickerDelegate,
                             public platform::device::LocationServiceDelegate {
public:
    static std::shared_ptr<QLBWebViewController> create();
    ~QLBWebViewController() override;

    std::string kind() const override { return "page"; }

    // Settings, set by whoever creates the page before it is shown (besides
    // `url` and `strTitle`).
    std::int32_t nTitlePos = 0;
    bool mbHome = false;
    OptString akTabTitle;
    OptString akTabImageName;
    std::shared_ptr<QLBWebViewController> pareView;

    // The page's share information.
    OptString strShareImg, strShareText, strShareLink, strShareTitle;

    // Left behind by bridge commands and the back button.
    OptString strRefreshpare;
    bool mbRefreshwhenfinish = false;
    bool mbChechWhenreturn = false;
    OptString mstrRunjsWhenreturn;
    OptString strBkUrl;
    std::uint32_t filetxt = 0, imgWidth = 0, imgHeight = 0;

    // Picture pick, crop and upload.
    std::shared_ptr<platform::media::ImagePicker> picker_library_;
    std::shared_ptr<ImageEditor> imageEditor;
    // The upload blocks the main thread at most this long.
    double uploadTimeoutSeconds = 30;
    // The location service of this page's latest location request, and how
    // many services the page has made (the driver reads it).
    std::shared_ptr<platform::device::LocationService> locService;
    std::size_t locServicesMade = 0;

    // Resets the share information and loads `url` as it stands.
    void refreshPage() override;
    void NetworkStatusChanged();
    void progressChanged(float progress);

    // Title bar and page navigation.
    void handleBack();
    void handleQuit();
    void handleMyInfo();
    void handleTuiguang();
    void respondsToSwipeGesture(int direction);

    // Parts of the frame, for the driver and the console.
    std::shared_ptr<platform::web::ProgressTracker> progressProxy() const { return progressProxy_; }
    std::shared_ptr<platform::ui::ProgressBar> progressView() const { return progressView_; }
    std::shared_ptr<platform::ui::ProgressPanel> mDownloadPicHUD() const { return downloadPicHUD_; }

    // Copy and save for manual posting ("sharecopy").
    void shareCopy(const OptString& copytxt, const OptString& tolpic);
    // `hold` counts the picture's bytes against the cap on pictures waiting for their save.
    void saveImage(const platform::media::Picture& picture, std::shared_ptr<platform::ByteBudget::Hold> hold = nullptr);
    void didFinishSavingWithError(const platform::media::Picture& picture, const std::optional<std::string>& error);
    void hideDownloadPicHUD();
    void finishDownload();

    // Picture pick, crop and upload ("catpic").
    void openGallery();
    void imageUpload(platform::media::Picture picture);
    void changeToSourceCamera();
    void openCamera();
    void didFinishPickingMedia(platform::media::ImagePicker& picker, const platform::media::PickedMedia& media) override;
    void didCancelPicking(platform::media::ImagePicker& picker) override;
    void willShowViewController(platform::media::ImagePicker& picker, platform::ui::ViewController& screen,
                                bool animated) override;

    // Location answer ("requestLocation").
    void GetLocationInfo();
    void didUpdateUserLocation(platform::device::LocationService& service,
                               const platform::device::UserLocation* userLocation) override;

    // Tab bar queries of a tab's root page.
    std::optional<std::string> tabTitle() const override { return akTabTitle; }
    std::optional<std::string> tabImageName() const override { return akTabImageName; }

    // Web view reports (through the progress tracker).
    bool shouldStartLoad(platform::web::WebView&, const platform::net::UrlRequest&, platform::web::NavigationType,
                         bool mainFrame) override;
    void didFinishLoad(platform::web::WebView&) override;

protected:
    QLBWebViewController() = default;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The tab page looks at its current request, a pending one included.
    bool offlinePageInPlace() override { return currentRequestIsLocalFile(); }

private:
    void resetShareInfo();
    void callSetNetwork(bool logResult);
    void dispatch(const TVKCallbackURL& command);
    void openPage(const OptString& address, const OptString& title, const OptString& share);
    void walkAncestors();
    void openPhotoBrowser(const OptString& nowpic, const OptString& tolpic);
    void copyText(const OptString& text);
    void setCheckWhenReturn(const OptString& webjs);
    // Both sizes given and within the bitmap cap: the pick goes through the crop editor.
    bool cropSizesGiven() const;
    std::shared_ptr<QLBWebViewController> self();

    std::shared_ptr<platform::web::ProgressTracker> progressProxy_;
    std::shared_ptr<platform::ui::ProgressBar> progressView_;
    std::shared_ptr<platform::ui::ProgressPanel> downloadPicHUD_;
};
