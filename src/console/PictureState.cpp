/*
 * Builds the JSON for the picture and location actions, once from what the window shows and once
 * from a single tab page's own members. The shown image picker is found as the navigation
 * controller of the visible screen, and the crop editor is searched for on that picker's stack;
 * the download panel comes from the page that is visible or that presented the picker. Each small
 * builder returns null for a missing object, so absent parts show as null keys.
 */
#include "console/PictureState.h"

#include "console/JsonValues.h"
#include "platform/device/LocationService.h"
#include "platform/media/CropEditor.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "web/ImageEditor.h"
#include "web/LocationAnswer.h"
#include "web/QLBWebViewController.h"

namespace console {

using nlohmann::json;
namespace media = platform::media;
namespace ui = platform::ui;

namespace {

std::shared_ptr<ui::ViewController> visibleScreen() {
    const auto window = ui::Application::shared().keyWindow();
    // Null when the application has no key window.
    return window ? window->visibleScreen() : nullptr;
}

json pickerJson(const std::shared_ptr<media::ImagePicker>& picker) {
    if (!picker) return nullptr;
    json screens = json::array();
    // Lists the picker's screens by kind in stack order; leftItems then holds the system item name
    // of each left bar item of the top screen, or null for an item without one.
    for (const auto& screen : picker->viewControllers()) screens.push_back(screen->kind());
    json left = json::array();
    for (const auto& item : picker->topViewController()->navigationItem().leftItems)
        left.push_back(item && item->systemItem ? json(*item->systemItem) : json(nullptr));
    // Any source type other than camera is reported as library.
    return {{"source", picker->sourceType() == media::SourceType::Camera ? "camera" : "library"},
            {"allowsEditing", picker->allowsEditing},
            {"screens", screens},
            {"leftItems", left}};
}

json editorJson(const std::shared_ptr<media::CropEditor>& editor) {
    if (!editor) return nullptr;
    const auto [width, height] = editor->outputSize();
    // The save button is looked up only in a built view, so reading the state never builds the
    // editor's view; without the button saveTint is null.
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
            {"saveTint", save && save->tintColour ? colourJson(*save->tintColour) : json(nullptr)}};
}

// The crop editor on the picker's stack, if any.
std::shared_ptr<media::CropEditor> editorOn(const std::shared_ptr<media::ImagePicker>& picker) {
    if (!picker) return nullptr;
    for (const auto& screen : picker->viewControllers())
        if (auto editor = std::dynamic_pointer_cast<media::CropEditor>(screen)) return editor;
    return nullptr;
}

json panelJson(const std::shared_ptr<ui::ProgressPanel>& panel) {
    if (!panel) return nullptr;
    return {{"shown", panel->shown()}, {"label", panel->labelText()}, {"labels", panel->labelHistory()}};
}

// The page the user looks at: the shown page, or the one that presented the picker.
std::shared_ptr<QLBWebViewController> shownPage() {
    auto screen = visibleScreen();
    // While a picker is shown the visible screen belongs to the picker, so the page is taken as
    // the screen that presented it; the cast yields null when that screen is not a tab page.
    if (auto picker = shownImagePicker()) screen = picker->presentingViewController();
    return std::dynamic_pointer_cast<QLBWebViewController>(screen);
}

json downloadPanelJson() {
    const auto page = shownPage();
    return panelJson(page ? page->mDownloadPicHUD() : nullptr);
}

json geocodesJson() {
    json asked = json::array();
    for (const auto& location : platform::device::ReverseGeocoder::askedLocations())
        asked.push_back({{"latitude", location.coordinate.latitude}, {"longitude", location.coordinate.longitude}});
    return asked;
}

}  // namespace

std::shared_ptr<media::ImagePicker> shownImagePicker() {
    const auto screen = visibleScreen();
    // The picker counts as shown only when it is the navigation controller of the visible screen.
    return screen ? std::dynamic_pointer_cast<media::ImagePicker>(screen->navigationController()) : nullptr;
}

void addPictureState(json& state) {
    const auto picker = shownImagePicker();
    state["picker"] = pickerJson(picker);
    state["editor"] = editorJson(editorOn(picker));
    state["album"] = media::PhotoAlbum::current().contents();
    state["downloadPanel"] = downloadPanelJson();
    state["location"] = {{"done", gbLocationDone},
                         {"runningServices", platform::device::LocationService::runningCount()},
                         {"pendingGeocodes", platform::device::ReverseGeocoder::pendingCount()},
                         {"geocodes", geocodesJson()}};
}

void addPagePictureState(json& out, const QLBWebViewController& page) {
    out["picker"] = pickerJson(page.picker_library_);
    out["editor"] = editorJson(page.imageEditor);
    out["downloadPanel"] = panelJson(page.mDownloadPicHUD());
    const auto& service = page.locService;
    // running is false both when the page has made no service and when its service is not running;
    // servicesMade is reported apart from it.
    out["location"] = {{"servicesMade", page.locServicesMade}, {"running", service && service->running()}};
}

}  // namespace console
