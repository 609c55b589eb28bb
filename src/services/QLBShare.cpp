/*
 * Every share goes through a Route. A route fixes the client target, whether the picture goes as a
 * local file or as an address, whether the title slot gets the title or the text, and the media
 * type. Direct share calls fill empty fields with defaults on a copy, while a panel press writes
 * the defaults back into info_. For file routes the picture is fetched, decoded, re-encoded as PNG
 * and written to one temporary file, and any failed step falls back to the bundled default
 * picture. The instance sits in one function-local shared_ptr, created on demand and dropped by
 * resetShared.
 */
#include "services/QLBShare.h"

#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/image/Image.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "services/PictureFetch.h"
#include "services/SiteAddress.h"
#include "services/SystemVersion.h"

namespace services {

namespace {

using platform::OptString;
using platform::social::ShareServiceClient;

// The pixel limit handed to the decoder: 4096 × 4096 = 16,777,216 pixels.
constexpr std::size_t kPictureMaxPixels = 4096 * 4096;
// Owner read and write only, for the written picture file.
constexpr mode_t kPrivateFileMode = 0600;

std::string defaultPicturePath() {
    const auto path = platform::store::Bundle::main().pathForResource("weixin_thumb@2x", "png");
    // An empty string when the bundle lacks the resource, and that empty string is then both the
    // default picture and the fallback.
    return path ? path->string() : std::string();
}

// Each empty field takes its default; every other value stays as it is.
ShareInfo withDefaults(ShareInfo info) {
    // Built afresh on each call, so the default link follows the current mobile site root.
    const ShareInfo defaults = QLBShare::defaultShareInfo();
    // Member pointers let one loop cover all four fields, so a picture of "null" also takes the
    // default picture.
    for (auto field : {&ShareInfo::strShareImg, &ShareInfo::strShareText, &ShareInfo::strShareLink,
                       &ShareInfo::strShareTitle})
        if (isEmptyShareValue(info.*field)) info.*field = defaults.*field;
    return info;
}

// The file to share for a picture string: a fetched picture re-encoded as
// "temp.png" in the private temporary folder, otherwise the default picture.
std::string filePicture(const std::string& picture) {
    const std::string fallback = defaultPicturePath();
    // The default picture is already a local file, so it is neither fetched nor rewritten.
    if (picture == fallback) return fallback;
    const auto bytes = fetchPicture(picture);
    if (!bytes) return fallback;
    const auto image = platform::image::decode(*bytes, kPictureMaxPixels);
    if (!image) return fallback;
    const auto png = platform::image::encodePng(*image);
    if (!png) return fallback;
    // Every file-routed share writes the same name, so each such share replaces the previous file.
    const auto target = platform::store::AppDirectories::current().temporary() / "temp.png";
    if (!platform::store::writeFileAtomically(target, *png, kPrivateFileMode)) return fallback;
    return target.string();
}

void logShareResult(const platform::social::ShareResult& result) {
    if (result.state == platform::social::ShareStateSuccess) {
        platform::log("分享成功");
    } else if (result.state == platform::social::ShareStateFail) {
        // With no error object, the code is logged as 0 and the description comes from describe on
        // none.
        const int code = result.error ? result.error->code : 0;
        const OptString description = result.error ? result.error->description : std::nullopt;
        platform::log("分享失败,错误码:" + std::to_string(code) + ",错误描述:" + platform::describe(description));
    }
}

// The holder is built on first use rather than during static initialisation.
std::shared_ptr<QLBShare>& instance() {
    static std::shared_ptr<QLBShare> shared;
    return shared;
}

}  // namespace

// One row of the share table. The five constants below are the only routes used.
struct QLBShare::Route {
    enum class Picture { File, Address };
    enum class Title { Title, Text };
    ShareTarget target;
    Picture picture;
    Title title;
    // Passed to makeShareRecord unchanged.
    int mediaType;
};

namespace {
using Route = QLBShare::Route;
using platform::social::MediaTypeImage;
using platform::social::MediaTypeNews;

constexpr Route kWeixin{ShareTargetWeixinSession, Route::Picture::File, Route::Title::Title, MediaTypeNews};
constexpr Route kFriends{ShareTargetWeixinTimeline, Route::Picture::File, Route::Title::Text, MediaTypeNews};
constexpr Route kQQSpace{ShareTargetQQSpace, Route::Picture::Address, Route::Title::Title, MediaTypeNews};
constexpr Route kQQ{ShareTargetQQ, Route::Picture::Address, Route::Title::Title, MediaTypeNews};
// Same target and routing as kFriends, but with the image media type.
constexpr Route kPicsToFriends{ShareTargetWeixinTimeline, Route::Picture::File, Route::Title::Text, MediaTypeImage};
// The panel's buttons, in order.
constexpr Route kPanelRoutes[] = {kWeixin, kFriends, kQQSpace, kQQ};
}  // namespace

std::shared_ptr<QLBShare> QLBShare::sharedHandler() {
    auto& shared = instance();
    if (!shared) shared = std::make_shared<QLBShare>();
    return shared;
}

// A caller still holding an earlier sharedHandler pointer keeps that old instance alive.
void QLBShare::resetShared() { instance().reset(); }

ShareInfo QLBShare::defaultShareInfo() {
    // The link default is read from mobileSiteRoot at call time.
    return ShareInfo{defaultPicturePath(), "快来使用Pandori吧！Pandori为100万人提供创富机会！", mobileSiteRoot(),
                     "Pandori"};
}

void QLBShare::setShareInfo(OptString img, OptString text, OptString link, OptString title) {
    // No defaults are applied here, so shareInfo() can return "null" or empty values until a panel
    // press fills them.
    info_ = ShareInfo{std::move(img), std::move(text), std::move(link), std::move(title)};
}

void QLBShare::showSharePannel(const std::shared_ptr<platform::ui::View>& view) {
    auto sheet = std::make_shared<platform::ui::ShareSheet>(
        "分享到社交平台", "取消",
        std::vector<platform::ui::ShareSheetButton>{
            {"微信好友", "weixin"}, {"微信朋友圈", "friends"}, {"QQ空间", "space"}, {"QQ", "qq"}},
        platform::device::leadingDouble(gStrSysVersion));
    // weak_from_this is empty unless the object is owned by a shared_ptr, as sharedHandler
    // ensures. The sheet does not keep this object alive.
    sheet->setDelegate(weak_from_this());
    sheet->show(view);
}

// Every field is dereferenced, so callers must pass values through withDefaults first.
void QLBShare::share(const Route& route, const ShareInfo& filled) {
    auto& client = ShareServiceClient::shared();
    const std::string& picture = *filled.strShareImg;
    // Address routes hand the picture string to the client unchanged, even when it is the default
    // local path.
    auto attachment = route.picture == Route::Picture::File ? client.makeAttachmentFromFile(filePicture(picture))
                                                     : client.makeAttachmentFromUrl(picture);
    const std::string& text = *filled.strShareText;
    auto record = client.makeShareRecord(text, text, std::move(attachment),
                                         route.title == Route::Title::Text ? text : *filled.strShareTitle,
                                         *filled.strShareLink, text, route.mediaType);
    // The outcome reaches only logShareResult, and callers learn nothing of success.
    client.share(std::move(record), route.target, std::nullopt, false, logShareResult);
}

// Defaults are filled on a copy, so info_ stays as it was.
void QLBShare::directShare(const Route& route, ShareInfo values) { share(route, withDefaults(std::move(values))); }

void QLBShare::shareToWeixin(const OptString& text, const OptString& img, const OptString& link,
                             const OptString& title) {
    // ShareInfo's order is img, text, link, title, unlike this method's parameter order.
    directShare(kWeixin, {img, text, link, title});
}

void QLBShare::shareToFriends(const OptString& text, const OptString& img, const OptString& link,
                              const OptString& title) {
    directShare(kFriends, {img, text, link, title});
}

void QLBShare::shareToQQ(const OptString& text, const OptString& img, const OptString& link, const OptString& title) {
    directShare(kQQ, {img, text, link, title});
}

void QLBShare::shareToQQSpace(const OptString& text, const OptString& img, const OptString& link,
                              const OptString& title) {
    directShare(kQQSpace, {img, text, link, title});
}

void QLBShare::sharePicsToFriends(const OptString& text, const OptString& img, const OptString& link,
                                  const OptString& title) {
    directShare(kPicsToFriends, {img, text, link, title});
}

void QLBShare::buttonPressed(int index) {
    // An out-of-range index such as -1 or 4 is ignored without sharing or logging.
    if (index < 0 || index >= static_cast<int>(std::size(kPanelRoutes))) return;
    // The panel writes its defaults back into the held values.
    info_ = withDefaults(std::move(info_));
    share(kPanelRoutes[index], info_);
    platform::log(std::to_string(index));
}

void QLBShare::cancelPressed() { platform::log("分享取消"); }

void QLBShare::loginWeixinWithCompletionHandler(WeixinLoginHandler handler) {
    ShareServiceClient::shared().getUserInfo(
        ShareTargetWeixinSession, std::nullopt,
        [handler = std::move(handler)](bool success, const platform::social::UserInfo& user,
                                       const std::optional<platform::social::ShareError>&) mutable {
            // A failure leaves the handler in place, so a later success answer can still call it.
            if (!success) {
                platform::log("登录失败");
                return;
            }
            // At most one call, even if the client answered twice.
            if (auto once = std::exchange(handler, nullptr)) once(WeixinLoginData(user.rawData));
            // Logged on every success answer, even after the handler has been used.
            platform::log("登录成功");
        });
}

void QLBShare::logoutWeixin() { ShareServiceClient::shared().cancelAuth(ShareTargetWeixinSession); }

bool QLBShare::supportWeixin() const {
    const auto library = platform::social::WeChatLibrary::shared();
    // Both must hold, so an installed client without API support counts as unsupported.
    return library->isInstalled() && library->supportsApi();
}

}  // namespace services
