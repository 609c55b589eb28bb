#include "console/PictureState.h"

#include "platform/device/LocationService.h"
#include "platform/media/CropEditor.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "web/LocationAnswer.h"
#include "web/QLBWebViewController.h"

namespace console {

using nlohmann::json;
namespace media = platform::media;
namespace ui = platform::ui;

namespace {

std::shared_ptr<ui::ViewController> visibleScreen() {
    const auto window = ui::Application::shared().keyWindow();
    return window ? window->visibleScreen() : nullptr;
}

json colourJson(const std::optional<ui::Colour>& colour) {
    if (!colour) return nullptr;
    return {colour->red * 255, colour->green * 255, colour->blue * 255, colour->alpha};
}

json pickerJson(const std::shared_ptr<media::ImagePicker>& picker) {
    if (!picker) return nullptr;
    json screens = json::array();
    for (const auto& screen : picker->viewControllers()) screens.push_back(screen->kind());
    json left = json::array();
    for (const auto& item : picker->topViewController()->navigationItem().leftItems)
        left.push_back(item && item->systemItem ? json(*item->systemItem) : json(nullptr));
    return {{"source", picker->sourceType() == media::SourceType::Camera ? "camera" : "library"},
            {"allowsEditing", picker->allowsEditing},
            {"screens", screens},
            {"leftItems", left}};
}

json editorJson(const std::shared_ptr<media::ImagePicker>& picker) {
    if (!picker) return nullptr;
    for (const auto& screen : picker->viewControllers()) {
        const auto editor = std::dynamic_pointer_cast<media::CropEditor>(screen);
        if (!editor) continue;
        const auto [width, height] = editor->outputSize();
        const auto save = editor->isViewLoaded() ? std::dynamic_pointer_cast<ui::Button>(editor->view()->viewWithTag(1)) : nullptr;
        json source = nullptr;
        if (editor->sourceImage) source = {editor->sourceImage->width, editor->sourceImage->height};
        return {{"cropSize", {editor->cropSize.width, editor->cropSize.height}},
                {"outputWidth", editor->outputWidth},
                {"outputSize", {width, height}},
                {"source", source},
                {"minimumScale", editor->minimumScale},
                {"maximumScale", editor->maximumScale},
                {"rotateEnabled", editor->rotateEnabled},
                {"cropping", editor->cropping()},
                {"saveTint", save ? colourJson(save->tintColour) : json(nullptr)}};
    }
    return nullptr;
}

// The page the user looks at: the shown page, or the one that presented the picker.
std::shared_ptr<QLBWebViewController> shownPage() {
    auto screen = visibleScreen();
    if (auto picker = shownImagePicker()) screen = picker->presentingViewController();
    return std::dynamic_pointer_cast<QLBWebViewController>(screen);
}

json downloadPanelJson() {
    const auto page = shownPage();
    const auto panel = page ? page->mDownloadPicHUD() : nullptr;
    if (!panel) return nullptr;
    return {{"shown", panel->shown()}, {"label", panel->labelText()}};
}

}  // namespace

std::shared_ptr<media::ImagePicker> shownImagePicker() {
    const auto screen = visibleScreen();
    return screen ? std::dynamic_pointer_cast<media::ImagePicker>(screen->navigationController()) : nullptr;
}

void addPictureState(json& state) {
    const auto picker = shownImagePicker();
    state["picker"] = pickerJson(picker);
    state["editor"] = editorJson(picker);
    state["album"] = media::PhotoAlbum::current().contents();
    state["downloadPanel"] = downloadPanelJson();
    state["location"] = {{"done", gbLocationDone},
                         {"runningServices", platform::device::LocationService::runningCount()},
                         {"pendingGeocodes", platform::device::ReverseGeocoder::pendingCount()}};
}

}  // namespace console
