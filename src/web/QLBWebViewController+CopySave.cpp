// "sharecopy": the description to the pasteboard, the pictures downloaded one
// after another on the global queue and saved to the photo album, the download
// panel counting, and the final alert that offers to open WeChat.
#include <algorithm>
#include <cstdint>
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

// Bytes that "sharecopy" pictures hold in flight, however many a page asks for: at
// most four downloads at once, and decoded pictures waiting for their save within
// 64 MiB (a larger picture waits until it is the only one). Past the caps the
// task waits; no picture is dropped.
constexpr std::size_t kDownloadsInFlight = 4;
constexpr std::size_t kDecodedPictureBytes = 64 * 1024 * 1024;

platform::ByteBudget& downloadBudget() {
    static platform::ByteBudget budget(kDownloadsInFlight * services::kPictureMaxBytes);
    return budget;
}

platform::ByteBudget& decodedPictureBudget() {
    static platform::ByteBudget budget(kDecodedPictureBytes);
    return budget;
}

// The bitmap's bytes the picture will take once decoded (the decoder refuses more).
std::size_t decodedBytes(std::string_view bytes) {
    constexpr std::uint64_t kMost = platform::image::kMaxBitmapPixels * 4;
    const auto size = platform::image::pictureSize(bytes);
    if (!size) return kMost;
    return static_cast<std::size_t>(std::min<std::uint64_t>(kMost, std::uint64_t(size->first) * std::uint64_t(size->second) * 4));
}

// Downloads and decodes one picture within the caps; the hold travels with the picture to its save.
std::optional<std::pair<media::Picture, std::shared_ptr<platform::ByteBudget::Hold>>> fetchAndDecode(const std::string& address) {
    auto downloading = downloadBudget().take(services::kPictureMaxBytes);
    const auto bytes = services::fetchPicture(address);
    if (!bytes) return std::nullopt;
    std::shared_ptr<platform::ByteBudget::Hold> decoding = decodedPictureBudget().take(decodedBytes(*bytes));
    auto picture = platform::image::decode(*bytes, platform::image::kMaxBitmapPixels);
    if (!picture) return std::nullopt;
    return std::pair{media::makePicture(std::move(*picture)), std::move(decoding)};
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
            if (auto picture = fetchAndDecode(list[i])) page->saveImage(picture->first, std::move(picture->second));
        }
        panel->setLabelText("下载完成，已保存到相册");
        // The page is handed to the main thread, where its last owner may let it go.
        platform::performOnMain([page = std::move(page)] { page->hideDownloadPicHUD(); }, false);
    });
}

void QLBWebViewController::saveImage(const media::Picture& picture, std::shared_ptr<platform::ByteBudget::Hold> hold) {
    // Each save is a task of its own; the caller does not wait for it. The hold ends with the picture.
    std::weak_ptr<QLBWebViewController> weak = self();
    platform::dispatchGlobal([weak, picture, hold] {
        media::writeImageToSavedPhotosAlbum(picture, [weak, picture, hold](std::optional<std::string> error) {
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
