// "catpic": the picker, the crop editor, the resize rule, the multipart upload
// and the answer run in the page.
#include "support/TestDevice.h"

#include "platform/device/DeviceInfo.h"
#include "platform/image/Image.h"
#include "platform/media/ImagePicker.h"
#include "web/ImageEditor.h"
#include "web/PercentCoding.h"

namespace {

using platform::media::ImagePicker;
using platform::media::Picture;
using testsupport::Reply;
using testsupport::TestDevice;

// The multipart boundary the upload must carry. expectedBody builds with it and uploadedPicture
// cuts on it.
const std::string kBoundary = "---------------------------14737809831466499882746641449";

// Builds an opaque RGBA image with red rising across x and green down y, so cropped or resized
// results still have telling pixels. For width 300, x=150 gives red 150*255/300 = 127. Blue and
// alpha stay at the fill value 255.
Picture picture(int width, int height) {
    platform::image::Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
        }
    return platform::media::makePicture(std::move(image));
}

// The upload body as the server must receive it.
std::string expectedBody(const std::string& field, const std::string& jpeg) {
    // The body opens with CRLF before the first boundary. Next comes a field called "name" whose
    // value is the field name, then a file part named after that field with filename upload.jpg,
    // then the closing boundary. For field "picture2" both places read "picture2".
    return "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + field + "\r\n--" + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"upload.jpg\"\r\n" +
           "Content-Type: application/octet-stream\r\n\r\n" + jpeg + "\r\n--" + kBoundary + "--\r\n";
}

// The JPEG part of a recorded upload body, decoded.
std::optional<platform::image::Image> uploadedPicture(const std::string& body) {
    // start is the blank line ahead of the JPEG start-of-image marker, and +4 skips the CRLFCRLF.
    // end is the last closing boundary, so the slice is the JPEG bytes alone.
    const auto start = body.find("\r\n\r\n\xFF\xD8");
    const auto end = body.rfind("\r\n--" + kBoundary + "--\r\n");
    // If either mark is missing the result is nullopt, which the tests turn into an assertion
    // failure.
    if (start == std::string::npos || end == std::string::npos) return std::nullopt;
    return platform::image::decode(body.substr(start + 4, end - start - 4));
}

// /upload answers 200 with "uploaded('ok')". The tests expect the page to run that text as a
// javascript: script.
class PictureUploadTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        server_->route("/upload", Reply{200, "text/plain; charset=utf-8", "uploaded('ok')"});
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    // Adds bkurl, the percent-escaped upload address on the test site, after the given query.
    void catpic(const std::string& query, const std::string& path = "/upload") {
        bridge(home, "qlbcallback://catpic?" + query + "&bkurl=" + web::addPercentEscapes(site(path)));
    }
    // Every POST the server recorded, in the order received.
    std::vector<testsupport::RecordedRequest> uploads() const {
        std::vector<testsupport::RecordedRequest> found;
        for (const auto& request : server_->requests())
            if (request.method == "POST") found.push_back(request);
        return found;
    }
    // Returns a copy, so a result kept by a test does not change when later scripts run.
    std::vector<std::string> scripts() const {
        const auto& kept = home->webView()->evaluatedScripts();
        return {kept.begin(), kept.end()};
    }
    bool ran(const std::string& script) const {
        const auto all = scripts();
        return std::find(all.begin(), all.end(), script) != all.end();
    }
    // Null when no picker is open, or when the picker's top controller is not an ImageEditor.
    std::shared_ptr<ImageEditor> shownEditor() const {
        const auto picker = home->picker_library_;
        return picker ? std::dynamic_pointer_cast<ImageEditor>(picker->topViewController()) : nullptr;
    }

    std::shared_ptr<QLBWebViewController> home;
};

// With w=0 there is no crop. The page runs reloadloading() at once. pick() dismisses the picker
// immediately, but the upload waits for idle(), so nothing is sent in between. The body carries
// the picture as JPEG at quality 0.5 under picture2, and both picker and editor are cleared
// afterwards.
TEST_F(PictureUploadTest, WithoutBothSizesThePickedPictureIsUploadedWholeOnceThePickerHasClosed) {
    catpic("w=0&h=480&filetxt=2");
    EXPECT_EQ(scripts().back(), "javascript:reloadloading()");
    const auto picker = home->picker_library_;
    ASSERT_TRUE(picker);
    EXPECT_EQ(home->presentedViewController(), picker);
    EXPECT_EQ(picker->sourceType(), platform::media::SourceType::PhotoLibrary);
    idle();

    const Picture chosen = picture(300, 200);
    ASSERT_TRUE(picker->pick(chosen));
    EXPECT_EQ(home->presentedViewController(), nullptr) << "the picker closes first";
    EXPECT_TRUE(uploads().empty());
    idle();

    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path(), "/upload");
    EXPECT_EQ(sent[0].header("Content-Type"), "multipart/form-data; boundary=" + kBoundary);
    EXPECT_EQ(sent[0].body, expectedBody("picture2", *platform::image::encodeJpeg(*chosen, 0.5)));
    EXPECT_EQ(scripts().back(), "javascript:uploaded('ok')");
    EXPECT_TRUE(logged("status="));
    EXPECT_EQ(home->picker_library_, nullptr);
    EXPECT_EQ(home->imageEditor, nullptr);
}

// filetxt 1 and 2 name both the field value and the file part picture1 and picture2. 0 and 3 give
// "(null)" in both places.
TEST_F(PictureUploadTest, FiletxtNamesBothTheFieldValueAndTheFilePart) {
    const struct {
        const char* filetxt;
        std::string field;
    } cases[] = {{"0", "(null)"}, {"1", "picture1"}, {"2", "picture2"}, {"3", "(null)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filetxt);
        catpic(std::string("filetxt=") + c.filetxt);
        idle();
        const Picture chosen = picture(8, 8);
        ASSERT_TRUE(home->picker_library_->pick(chosen));
        idle();
        EXPECT_EQ(uploads().back().body, expectedBody(c.field, *platform::image::encodeJpeg(*chosen, 0.5)));
    }
}

// At screen scale 2, w=640 and h=480 give a 320x240-point crop frame with outputWidth 640. A
// 239.7-point height is 479.4 pixels, under 480, and the result is stretched to 480. The save
// button's tint changes while the upload runs and returns once it ends.
TEST_F(PictureUploadTest, CropFrameComesFromTheScreenScaleAndSmallResultsAreStretched) {
    platform::device::DeviceInfo::current().screenScale = 2;
    const struct {
        const char* name;
        double cropHeight;  // points, set on the editor before the crop
        int uploadedHeight;
    } cases[] = {{"exact result kept", 240, 480}, {"one row short is stretched", 239.7, 480}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catpic("w=640&h=480&filetxt=1");
        idle();
        ASSERT_TRUE(home->imageEditor);
        EXPECT_DOUBLE_EQ(home->imageEditor->cropSize.width, 320);
        EXPECT_DOUBLE_EQ(home->imageEditor->cropSize.height, 240);
        EXPECT_DOUBLE_EQ(home->imageEditor->outputWidth, 640);
        ASSERT_TRUE(home->picker_library_->pick(picture(1600, 1200)));
        idle();
        // The editor on top of the picker must be the page's imageEditor. Its layout, including
        // saveButton, is loaded once it shows, with one reset.
        const auto editor = shownEditor();
        ASSERT_EQ(editor, home->imageEditor);
        ASSERT_TRUE(editor->saveButton) << "the layout is loaded once the editor shows";
        EXPECT_EQ(editor->resetCount(), 1);
        editor->cropSize.height = c.cropHeight;
        ASSERT_TRUE(editor->confirm());
        EXPECT_EQ(editor->saveButton->tintColour, (platform::ui::Colour{0, 49.0 / 255, 98.0 / 255, 1}));
        idle();
        const auto uploaded = uploadedPicture(uploads().back().body);
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(uploaded->width, 640);
        EXPECT_EQ(uploaded->height, c.uploadedHeight);
        EXPECT_EQ(editor->saveButton->tintColour, (platform::ui::Colour{0, 128.0 / 255, 1, 1}));
        EXPECT_EQ(home->presentedViewController(), nullptr);
        EXPECT_EQ(home->picker_library_, nullptr);
    }
}

// The frame is the page's pixel size divided by the scale: 640x480 at scale 1, about 213.3x160 at
// scale 3. outputWidth stays 640.
TEST_F(PictureUploadTest, CropFrameIsThePagesSizeInPointsOfTheScreensScale) {
    for (const double scale : {1.0, 3.0}) {
        SCOPED_TRACE(scale);
        platform::device::DeviceInfo::current().screenScale = scale;
        catpic("w=640&h=480");
        ASSERT_TRUE(home->imageEditor);
        EXPECT_DOUBLE_EQ(home->imageEditor->cropSize.width, 640 / scale);
        EXPECT_DOUBLE_EQ(home->imageEditor->cropSize.height, 480 / scale);
        EXPECT_DOUBLE_EQ(home->imageEditor->outputWidth, 640);
        ASSERT_TRUE(home->picker_library_->cancel());
        idle();
    }
}

// Aspect sizes are checked after the frame is set to 1x1, so the three controls set fixed sizes
// rather than scaling the current frame. create() alone gives a 300x150 frame, unlike one opened
// from the page.
TEST_F(PictureUploadTest, TheEditorsOwnSettingsAndItsAspectControls) {
    catpic("w=640&h=480");
    const auto editor = home->imageEditor;
    ASSERT_TRUE(editor);
    EXPECT_DOUBLE_EQ(editor->minimumScale, 0.2);
    EXPECT_DOUBLE_EQ(editor->maximumScale, 10);
    EXPECT_FALSE(editor->rotateEnabled);
    EXPECT_EQ(editor->layoutName(), "ImageEditor");
    EXPECT_DOUBLE_EQ(ImageEditor::create("ImageEditor")->cropSize.width, 300);
    EXPECT_DOUBLE_EQ(ImageEditor::create("ImageEditor")->cropSize.height, 150);
    // The layout's controls 4, 5 and 6 are the square, landscape and portrait actions.
    const struct {
        int tag;
        double width, height;
    } aspects[] = {{4, 320, 320}, {5, 320, 240}, {6, 240, 320}};
    for (const auto& a : aspects) {
        SCOPED_TRACE(a.tag);
        editor->cropSize = {1, 1};
        const auto control = std::dynamic_pointer_cast<platform::ui::Button>(editor->view()->viewWithTag(a.tag));
        ASSERT_TRUE(control);
        control->press();
        EXPECT_DOUBLE_EQ(editor->cropSize.width, a.width);
        EXPECT_DOUBLE_EQ(editor->cropSize.height, a.height);
    }
}

// The observer records whether the picker is still presented when uploaded('ok') runs. With an
// editor the answer comes before the dismissal, the reverse of the uncropped path above.
TEST_F(PictureUploadTest, TheCropResultIsUploadedBeforeThePickerCloses) {
    catpic("w=64&h=48");
    idle();
    ASSERT_TRUE(home->picker_library_->pick(picture(64, 48)));
    const auto editor = shownEditor();
    ASSERT_TRUE(editor);
    std::optional<bool> pickerShownDuringTheAnswer;
    home->webView()->setScriptObserver([&](const std::string& script) {
        if (script == "javascript:uploaded('ok')") pickerShownDuringTheAnswer = home->presentedViewController() != nullptr;
    });
    ASSERT_TRUE(editor->confirm());
    idle();
    home->webView()->setScriptObserver(nullptr);
    EXPECT_EQ(pickerShownDuringTheAnswer, true);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

// When the output is at least the page's size in both directions, the uploaded image must equal
// outputSize() exactly. For w=320&h=240 a 320x320 frame yields 320x320. For the capped case only
// bounds are checked before the comparison.
TEST_F(PictureUploadTest, ACropResultAtLeastThePagesSizeIsUploadedUnchanged) {
    const struct {
        const char* name;
        const char* query;
        platform::media::Size frame;
        int width, height;  // 0: whatever the cap leaves
    } cases[] = {
        {"larger in both directions", "w=320&h=240", {320, 320}, 320, 320},
        // 100 pixels wide through this frame is 100 x 10000, beyond the bitmap cap: the
        // editor makes it smaller, yet it stays taller than asked, so it is not stretched.
        {"shrunk into the bitmap cap", "w=100&h=50", {50, 5000}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        catpic(c.query);
        idle();
        ASSERT_TRUE(home->picker_library_->pick(picture(1000, 1000)));
        const auto editor = shownEditor();
        ASSERT_TRUE(editor);
        editor->cropSize = c.frame;
        const auto [width, height] = editor->outputSize();
        if (c.width) {
            EXPECT_EQ(std::pair(width, height), std::pair(c.width, c.height));
        } else {
            ASSERT_LT(width, 100);
            ASSERT_GT(height, 8000);
        }
        ASSERT_TRUE(editor->confirm());
        idle();
        const auto uploaded = uploadedPicture(uploads().back().body);
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(uploaded->width, width);
        EXPECT_EQ(uploaded->height, height);
    }
}

// Cancelling in the library dismisses the picker at once. closepic() runs only after idle(), and
// nothing is uploaded.
TEST_F(PictureUploadTest, CancelInTheLibraryClosesThePickerThenCallsClosepic) {
    catpic("w=0");
    idle();
    ASSERT_TRUE(home->picker_library_->cancel());
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_FALSE(ran("javascript:closepic()"));
    idle();
    EXPECT_EQ(scripts().back(), "javascript:closepic()");
    EXPECT_EQ(home->picker_library_, nullptr);
    EXPECT_TRUE(uploads().empty());
}

// Cancelling in the editor runs closepic() straight away. picker_library_ is cleared only after
// idle(), when the dismissal ends.
TEST_F(PictureUploadTest, CancelInTheEditorCallsClosepicThenClosesThePicker) {
    catpic("w=100&h=100");
    idle();
    ASSERT_TRUE(home->picker_library_->pick(picture(50, 50)));
    ASSERT_TRUE(shownEditor());
    shownEditor()->cancel();
    EXPECT_EQ(scripts().back(), "javascript:closepic()");
    EXPECT_TRUE(home->picker_library_) << "cleared only once the dismissal has finished";
    idle();
    EXPECT_EQ(home->picker_library_, nullptr);
    EXPECT_EQ(home->presentedViewController(), nullptr);
    EXPECT_TRUE(uploads().empty());
}

// Without a camera the library screen has no left item, and willShowViewController is logged. With
// one, the single left item is the system camera button. Pressing it switches the source to the
// camera, and the editor shown after a pick has no button.
TEST_F(PictureUploadTest, CameraButtonOnlyOnADeviceWithACameraAndOnlyWhileOnTheLibrary) {
    catpic("w=0");
    idle();
    EXPECT_TRUE(home->picker_library_->topViewController()->navigationItem().leftItems.empty());
    EXPECT_TRUE(logged("willShowViewController"));
    home->picker_library_->cancel();
    idle();

    platform::device::DeviceInfo::current().hasCamera = true;
    catpic("w=100&h=100");
    idle();
    const auto picker = home->picker_library_;
    const auto items = picker->topViewController()->navigationItem().leftItems;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->systemItem, "camera");
    items[0]->press();
    EXPECT_EQ(picker->sourceType(), platform::media::SourceType::Camera);
    EXPECT_EQ(picker->topViewController()->kind(), "camera");
    ASSERT_TRUE(picker->pick(picture(40, 40)));
    EXPECT_TRUE(shownEditor()->navigationItem().leftItems.empty()) << "no button once the source is the camera";
}

// The editor pushed while the source is still the library gets no camera button, and the source
// stays PhotoLibrary.
TEST_F(PictureUploadTest, NoCameraButtonOnAScreenPushedOntoThePicker) {
    platform::device::DeviceInfo::current().hasCamera = true;
    catpic("w=100&h=100");
    idle();
    ASSERT_EQ(home->picker_library_->topViewController()->navigationItem().leftItems.size(), 1u);
    ASSERT_TRUE(home->picker_library_->pick(picture(40, 40)));
    ASSERT_TRUE(shownEditor());
    EXPECT_EQ(home->picker_library_->sourceType(), platform::media::SourceType::PhotoLibrary);
    EXPECT_TRUE(shownEditor()->navigationItem().leftItems.empty()) << "only the picker's first screen gets it";
}

// A page pushed on tab 2 opens and cancels an editor, then goes back. Once the test drops its
// reference and the clock advances five seconds, the page must be released even though it kept its
// editor.
TEST_F(PictureUploadTest, TheEditorsDoneClosureDoesNotKeepItsPage) {
    bridge(home, "qlbcallback://newopen?url=" + site("/page/product.html"));
    idle();
    auto product = tabPage(2);
    ASSERT_NE(product, home);
    bridge(product, "qlbcallback://catpic?w=100&h=100&bkurl=" + web::addPercentEscapes(site("/upload")));
    idle();
    ASSERT_TRUE(product->imageEditor);
    ASSERT_TRUE(product->picker_library_->cancel());
    idle();
    bridge(product, "qlbcallback://goBack");
    std::weak_ptr<QLBWebViewController> left = product;
    product.reset();
    idle();
    // Lets the progress bar's timed fades finish, since they hold the page until then.
    advance(5);  // the progress bar's fades hold the page until they have run
    EXPECT_TRUE(left.expired()) << "the page keeps its editor, whose closure must not keep the page";
}

// Two addresses leave the allow-list: a localhost address given directly, and /moved, which
// answers 307 to localhost. Each ends with an empty "javascript:" and a cleared picker, and each
// is logged once. /moved is requested once, but /upload never is.
TEST_F(PictureUploadTest, TheUploadAndItsRedirectsGoOnlyToHostsTheDomainListAllows) {
    server_->route("/moved", Reply{307, "text/plain", "", {{"Location", siteOnLocalhost("/upload")}}});
    const struct {
        const char* name;
        std::string bkurl;
    } cases[] = {{"host outside the list", siteOnLocalhost("/upload")}, {"redirected outside it", site("/moved")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge(home, "qlbcallback://catpic?bkurl=" + web::addPercentEscapes(c.bkurl));
        idle();
        ASSERT_TRUE(home->picker_library_->pick(picture(8, 8)));
        idle();
        EXPECT_EQ(scripts().back(), "javascript:");
        EXPECT_EQ(home->picker_library_, nullptr);
    }
    EXPECT_EQ(logCount("is not in the domain list"), 2u);
    EXPECT_EQ(server_->requestCount("/upload"), 0u);
    EXPECT_EQ(server_->requestCount("/moved"), 1u);
}

// A negative width, a huge width, one of 8193 and 8000x8000 all count as no size given. The picker
// closes on pick without an editor, and the 16-pixel-wide picture is uploaded whole.
TEST_F(PictureUploadTest, SizesNoBitmapMayHaveCountAsNoneGiven) {
    for (const char* query : {"w=-1&h=480", "w=99999999&h=2", "w=8193&h=10", "w=8000&h=8000"}) {
        SCOPED_TRACE(query);
        catpic(query);
        idle();
        ASSERT_TRUE(home->picker_library_->pick(picture(16, 16)));
        EXPECT_EQ(home->presentedViewController(), nullptr) << "no editor: the picker closes at once";
        idle();
        const auto uploaded = uploadedPicture(uploads().back().body);
        ASSERT_TRUE(uploaded);
        EXPECT_EQ(uploaded->width, 16);
    }
}

// Server error, stall, unreachable port, a file: address and an empty bkurl all end in an empty
// "javascript:" and a cleared picker. For the two that reach the server, waitForRequests checks
// that one more request arrives within 5 seconds.
TEST_F(PictureUploadTest, FailedOrRefusedUploadsRunAnEmptyScriptAndStillClose) {
    Reply failing{500, "text/plain", "broken('500')"};
    server_->route("/fails", failing);
    Reply stalled{200, "text/plain", "late()"};
    stalled.behaviour = Reply::Stall;
    server_->route("/stalls", stalled);
    // A half-second timeout lets the stalled case end quickly.
    home->uploadTimeoutSeconds = 0.5;
    const struct {
        const char* name;
        std::string bkurl;
        std::size_t requests;
    } cases[] = {
        {"server error", web::addPercentEscapes(site("/fails")), 1},
        {"never answers", web::addPercentEscapes(site("/stalls")), 1},
        {"unreachable", web::addPercentEscapes("http://127.0.0.1:1/upload"), 0},
        {"not a web address", web::addPercentEscapes("file:///etc/passwd"), 0},
        {"no address", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = uploads().size();
        bridge(home, "qlbcallback://catpic?bkurl=" + c.bkurl);
        idle();
        ASSERT_TRUE(home->picker_library_->pick(picture(8, 8)));
        idle();
        EXPECT_EQ(scripts().back(), "javascript:");
        EXPECT_EQ(home->picker_library_, nullptr);
        if (c.requests) {
            EXPECT_TRUE(server_->waitForRequests(before + c.requests, 5));
        }
    }
}

// The upload is still sent after the page moves to a host outside the allow-list, but the page
// receives only an empty script and the drop is logged.
TEST_F(PictureUploadTest, AnAnswerReachesOnlyAPageStillShowingATrustedDocument) {
    catpic("w=0");
    idle();
    // While the picker is open the page moves to a host the allow-list does not hold.
    home->webView()->navigate(siteOnLocalhost("/page/elsewhere.html"), platform::web::NavigationType::Other);
    idle();
    ASSERT_TRUE(home->picker_library_->pick(picture(8, 8)));
    idle();
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(scripts().back(), "javascript:");
    EXPECT_TRUE(logged("upload answer dropped: the page is no longer trusted"));
}

// openCamera presents a camera picker with editing allowed. It creates no imageEditor and runs no
// script in the page.
TEST_F(PictureUploadTest, OpenCameraPresentsAnEditingCameraPickerAndRunsNothing) {
    const auto before = scripts().size();
    home->openCamera();
    const auto picker = home->picker_library_;
    ASSERT_TRUE(picker);
    EXPECT_EQ(home->presentedViewController(), picker);
    EXPECT_EQ(picker->sourceType(), platform::media::SourceType::Camera);
    EXPECT_TRUE(picker->allowsEditing);
    EXPECT_EQ(scripts().size(), before);
    EXPECT_EQ(home->imageEditor, nullptr);
}

}  // namespace
