// "sharecopy": the description to the pasteboard, the pictures downloaded one
// after another on the global queue and saved to the photo album, the download
// panel counting, and the final alert that offers to open WeChat.
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Pasteboard.h"
#include "services/PictureFetch.h"
#include "services/PromptAlertLook.h"
#include "web/QLBWebViewController.h"

namespace media = platform::media;
namespace ui = platform::ui;

namespace {

// The pieces between commas, empty ones included; none gives no pieces.
std::vector<std::string> pictureList(const platform::OptString& tolpic) {
    std::vector<std::string> list;
    if (!tolpic) return list;
    std::string_view rest = *tolpic;
    for (;;) {
        const auto comma = rest.find(',');
        list.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) return list;
        rest.remove_prefix(comma + 1);
    }
}

std::string counterText(std::size_t i, std::size_t n) {
    return "正在下载保存图片(" + std::to_string(i) + "/" + std::to_string(n) + ")，请稍候...";
}

}  // namespace

std::shared_ptr<QLBWebViewController> QLBWebViewController::self() {
    return std::static_pointer_cast<QLBWebViewController>(shared_from_this());
}

void QLBWebViewController::shareCopy(const OptString& copytxt, const OptString& tolpic) {
    // A description that is missing or cannot be decoded leaves the pasteboard as it was.
    if (copytxt) ui::Pasteboard::general().setString(copytxt);
    else platform::log("sharecopy: no description to copy");
    auto list = pictureList(tolpic);
    downloadPicHUD_->show();
    // The task keeps the page until it ends, so every picture is saved and the
    // alert shown even when the user has left the page.
    platform::dispatchGlobal([page = self(), panel = downloadPicHUD_, list = std::move(list)]() mutable {
        for (std::size_t i = 0; i < list.size(); ++i) {
            panel->setLabelText(counterText(i + 1, list.size()));
            const auto bytes = services::fetchPicture(list[i]);
            if (!bytes) continue;
            auto picture = platform::image::decode(*bytes, platform::image::kMaxBitmapPixels);
            if (picture) page->saveImage(media::makePicture(std::move(*picture)));
        }
        panel->setLabelText("下载完成，已保存到相册");
        // The page is handed to the main thread, where its last owner may let it go.
        platform::performOnMain([page = std::move(page)] { page->hideDownloadPicHUD(); }, false);
    });
}

void QLBWebViewController::saveImage(const media::Picture& picture) {
    // Each save is a task of its own; the caller does not wait for it.
    std::weak_ptr<QLBWebViewController> weak = self();
    platform::dispatchGlobal([weak, picture] {
        media::writeImageToSavedPhotosAlbum(picture, [weak, picture](std::optional<std::string> error) {
            if (auto page = weak.lock()) page->didFinishSavingWithError(picture, error);
        });
    });
}

void QLBWebViewController::didFinishSavingWithError(const media::Picture&, const std::optional<std::string>&) {}

void QLBWebViewController::hideDownloadPicHUD() {
    downloadPicHUD_->hide();
    finishDownload();
}

void QLBWebViewController::finishDownload() {
    services::setPromptKindLook();
    auto alert = std::make_shared<ui::HandlerAlert>("提示", "图片已存入相册，且商品描述已复制至剪切板，发布时可手动粘贴");
    alert->addButton("发布到微信", ui::AlertButtonKind::Default,
                     [] { platform::social::WeChatLibrary::shared()->openApp(); });
    alert->addButton("取消", ui::AlertButtonKind::Cancel, [] { platform::log("cancle Clicked"); });
    services::applyPromptLook(*alert);
    alert->show();
}
